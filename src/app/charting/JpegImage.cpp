#include "app/charting/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace trendmill {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to encodeRgb with the message kept.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Plain C data only between setjmp and longjmp. The finished bytes are in
// *buffer (malloc'd by libjpeg), also when it fails part way.
bool encodeRgb(const unsigned char* rgb, int width, int height, int stride, unsigned char** buffer, unsigned long* size,
               char* message)
{
    jpeg_compress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool encodeJpeg(const QImage& image, QByteArray& out, QString& error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        error = QStringLiteral("The picture is empty.");
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok =
        encodeRgb(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), &buffer, &size, message);
    if (ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    else
        error = QString::fromLocal8Bit(message);
    std::free(buffer);
    return ok;
}

} // namespace trendmill
