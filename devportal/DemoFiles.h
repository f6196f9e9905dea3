#pragma once

#include <QByteArray>

// Real, small files the demo portal serves for downloads and attachments.
namespace DemoFiles {
QByteArray pdf(const QString &title);
QByteArray png();
QByteArray text(const QString &body);
// A short spoken-like tone sequence: 16 kHz, mono, 16-bit WAV.
QByteArray wav(double seconds);
} // namespace DemoFiles
