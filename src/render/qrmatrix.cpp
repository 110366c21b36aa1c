#include "render/qrmatrix.h"

#include <qrencode.h>

#include <memory>

QrMatrix EncodeQrMatrix(const QString &text)
{
    QrMatrix matrix;
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the encoder pick the smallest version, starting at 1;
    // case sensitivity keeps lower-case letters as they are (in 8-bit mode).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(qsizetype(code->width) * code->width);
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

QList<PlanRect> QrDarkRuns(const PlanCode &code)
{
    QList<PlanRect> runs;
    const QrMatrix matrix = EncodeQrMatrix(code.text);
    if (matrix.size == 0)
        return runs;
    const double module = (code.rect.right - code.rect.left) / matrix.size;
    const double moduleHeight = code.rect.height() / matrix.size;
    for (int row = 0; row < matrix.size; ++row) {
        const double top = code.rect.top - row * moduleHeight;
        int column = 0;
        while (column < matrix.size) {
            if (!matrix.isDark(row, column)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < matrix.size && matrix.isDark(row, column))
                ++column;
            runs.append({code.rect.left + first * module, top - moduleHeight, code.rect.left + column * module, top});
        }
    }
    return runs;
}
