#pragma once

#include <QByteArray>

// Real, small files the demo portal serves for downloads and attachments.
namespace DemoFiles {
QByteArray pdf(const QString &title);
QByteArray png();
QByteArray text(const QString &body);
// A short spoken-like tone sequence: 16 kHz, mono, 16-bit WAV.
QByteArray wav(double seconds);
// The large generated file is one block of 256 KiB of noise, repeated: its first `size` bytes
// (at most a block), sharing the block's memory.
constexpr qint64 bigFileBlock = 256 * 1024;
QByteArray bigFileChunk(qint64 size);
} // namespace DemoFiles
