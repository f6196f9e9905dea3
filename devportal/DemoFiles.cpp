/*
 * Builds the demo portal's downloads in memory, by hand or through Qt, and returns them as
 * QByteArray values; nothing is read from disk. The PDF, PNG, text and WAV builders keep no state
 * between calls. The large file works differently: bigFileChunk() fills one noise block on first
 * use and from then on hands out that block or its beginning.
 */
#include "DemoFiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtEndian>
#include <cmath>

namespace DemoFiles {

// The characters of the title never reach the page: toLatin1() turns foreign characters into '?'
// instead of dropping them, so only an empty title gives the short caption.
QByteArray pdf(const QString &title)
{
    // A one-page PDF with a Latin caption (the built-in PDF fonts carry no Persian glyphs).
    const QByteArray caption =
        title.toLatin1().isEmpty() ? QByteArray("Zefa") : QByteArray("Zefa learning file");
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + caption + ") Tj ET";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs each object's exact byte position, so it is noted before
        // the object is appended.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry has to be exactly 20 bytes, trailing space included; the first object, at offset
    // 9, becomes 0000000009 00000 n.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray png()
{
    QImage image(320, 200, QImage::Format_ARGB32);
    image.fill(QColor(0x5B, 0x3F, 0xD6));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF, 0xD1, 0x66));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(250, 60), 30, 30);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(QRectF(30, 110, 260, 60), 12, 12);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray text(const QString &body)
{
    return body.toUtf8();
}

QByteArray wav(double seconds)
{
    const int rate = 16000;
    const int samples = int(seconds * rate);
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        // A few syllable-like bursts of two tones.
        const double envelope = std::pow(std::sin(M_PI * std::fmod(t * 3.0, 1.0)), 2.0);
        // The two amplitudes add up to at most 0.5, so the 16-bit conversion below cannot
        // overflow.
        const double value =
            envelope * (0.35 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 440 * t));
        qToLittleEndian<qint16>(qint16(value * 32767), data.data() + 2 * i);
    }
    QByteArray out;
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        out.append(b, 2);
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 0.5 seconds is 8,000 samples or 16,000 data
    // bytes, so 16,036 is written and the result is 16,044 bytes long.
    put32(quint32(36 + data.size()));
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(quint32(data.size()));
    out += data;
    return out;
}

} // namespace DemoFiles

QByteArray DemoFiles::bigFileChunk(qint64 size)
{
    static const QByteArray block = [] {
        QByteArray bytes(bigFileBlock, Qt::Uninitialized);
        // The seed must not be zero, since xorshift would then stay at zero; being fixed, it gives
        // the same bytes on each run.
        quint32 state = 2463534242u; // xorshift: bytes that do not compress
        for (char &c : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = char(state & 0xff);
        }
        return bytes;
    }();
    return size >= bigFileBlock ? block : block.left(size);
}
