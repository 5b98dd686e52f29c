// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/JpegTurnDecode.h"

#include "imaging/ExifOrientation.h"

#include <QThread>

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace quorvid {

namespace {

// Rows decoded at a time: a strip of a 4000-pixel row stays well inside
// the second-level cache.
constexpr int StripRows = 16;
// As many scans as the whole decode accepts of a progressive file.
constexpr int MostScans = 500;

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct ScanLimit {
    jpeg_progress_mgr manager;
    j_decompress_ptr decoder;
};

[[noreturn]] void fail(j_common_ptr common)
{
    auto *failure = reinterpret_cast<Failure *>(common->err);
    (*common->err->format_message)(common, failure->message);
    std::longjmp(failure->jump, 1);
}

// A warning means a damaged file: it stops the decode.
void warnOrTrace(j_common_ptr common, int level)
{
    if (level < 0)
        fail(common);
}

void limitScans(j_common_ptr common)
{
    auto *limit = reinterpret_cast<ScanLimit *>(common->progress);
    if (limit->decoder->input_scan_number > MostScans) {
        auto *failure = reinterpret_cast<Failure *>(common->err);
        std::snprintf(failure->message, sizeof failure->message,
                      "Progressive JPEG image has more than %d scans", MostScans);
        std::longjmp(failure->jump, 1);
    }
}

// The turn of a large picture runs on a thread of its own beside the
// decoder: two strips take turns, one being decoded while the other is
// turned.
constexpr int Strips = 2;
constexpr qint64 TurnBesideFrom = 4'000'000; // pixels

struct Strip {
    uchar *rows = nullptr;
    int first = 0;
    int count = 0;
};

class TurnBeside {
public:
    template <typename Turn>
    explicit TurnBeside(Turn turn)
        : thread_([this, turn] {
            for (int k = 0;; ++k) {
                Strip strip;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] { return handedOver_ > k || ended_; });
                    if (handedOver_ <= k)
                        return;
                    strip = strips_[k % Strips];
                }
                turn(strip);
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    turned_ = k + 1;
                }
                changed_.notify_all();
            }
        })
    {
    }
    ~TurnBeside() { end(); }

    // Strip k may be written into once strip k - Strips is turned.
    void waitForStrip(int k)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return turned_ >= k - Strips + 1; });
    }
    void handOver(int k, const Strip &strip)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            strips_[k % Strips] = strip;
            handedOver_ = k + 1;
        }
        changed_.notify_all();
    }
    // Every strip handed over is turned once this returns.
    void end()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Strip strips_[Strips];
    int handedOver_ = 0;
    int turned_ = 0;
    bool ended_ = false;
    std::thread thread_;
};

// Everything the decode touches after its jump point lives here, outside
// the frame that may be jumped back to, so no object with a destructor is
// skipped.
struct Job {
    const QByteArray *data;
    QSize stored;
    J_COLOR_SPACE colourSpace;
    int pixelBytes;
    int orientation;
    uchar *upright;
    qsizetype uprightBytesPerLine;
    uchar *strip[Strips];
    qsizetype stripBytesPerLine;
    // The thread that turns the strips, or none: they are turned here.
    TurnBeside *beside;
    jpeg_decompress_struct decoder;
    Failure failure;
    ScanLimit limit;
};

// The decoder's scaling that gives `stored` from the file's own size,
// chosen as the whole decode chooses it: the largest that fits (small
// pictures give the same size at more than one scaling, with other pixels).
bool chooseScale(jpeg_decompress_struct *decoder, const QSize &stored)
{
    for (unsigned num = 16; num >= 1; --num) {
        decoder->scale_num = num;
        decoder->scale_denom = 8;
        jpeg_calc_output_dimensions(decoder);
        if (int(decoder->output_width) <= stored.width() && int(decoder->output_height) <= stored.height())
            return int(decoder->output_width) == stored.width() && int(decoder->output_height) == stored.height();
    }
    return false;
}

// Plain data only from here on: a failure jumps back into this frame.
bool run(Job *job)
{
    jpeg_decompress_struct *decoder = &job->decoder;
    decoder->err = jpeg_std_error(&job->failure.manager);
    job->failure.manager.error_exit = fail;
    job->failure.manager.emit_message = warnOrTrace;
    job->failure.message[0] = '\0';
    if (setjmp(job->failure.jump)) {
        jpeg_destroy_decompress(decoder);
        return false;
    }
    jpeg_create_decompress(decoder);
    job->limit.manager.progress_monitor = limitScans;
    job->limit.decoder = decoder;
    decoder->progress = &job->limit.manager;
    jpeg_mem_src(decoder, reinterpret_cast<const unsigned char *>(job->data->constData()),
                 static_cast<unsigned long>(job->data->size()));
    jpeg_read_header(decoder, TRUE);
    decoder->out_color_space = job->colourSpace;
    if (!chooseScale(decoder, job->stored)) {
        std::snprintf(job->failure.message, sizeof job->failure.message, "no scaling gives %d x %d",
                      job->stored.width(), job->stored.height());
        jpeg_destroy_decompress(decoder);
        return false;
    }
    jpeg_start_decompress(decoder);
    if (decoder->output_components != job->pixelBytes) {
        std::snprintf(job->failure.message, sizeof job->failure.message, "%d bytes a pixel, not %d",
                      decoder->output_components, job->pixelBytes);
        jpeg_destroy_decompress(decoder);
        return false;
    }
    JSAMPROW rows[StripRows];
    for (int k = 0; decoder->output_scanline < decoder->output_height; ++k) {
        uchar *strip = job->strip[job->beside ? k % Strips : 0];
        if (job->beside)
            job->beside->waitForStrip(k);
        for (int i = 0; i < StripRows; ++i)
            rows[i] = strip + i * job->stripBytesPerLine;
        const int first = int(decoder->output_scanline);
        int filled = 0;
        while (filled < StripRows && decoder->output_scanline < decoder->output_height)
            filled += int(jpeg_read_scanlines(decoder, rows + filled, JDIMENSION(StripRows - filled)));
        if (job->beside)
            job->beside->handOver(k, {strip, first, filled});
        else
            turnRows(strip, job->stripBytesPerLine, job->stored, first, filled, job->pixelBytes, job->upright,
                     job->uprightBytesPerLine, job->orientation);
    }
    jpeg_finish_decompress(decoder);
    jpeg_destroy_decompress(decoder);
    return true;
}

} // namespace

bool decodeJpegTurned(const QByteArray &data, const QSize &stored, JpegPixels pixels, int orientation,
                      QImage *upright, QString *error)
{
    const int pixelBytes = pixels == JpegPixels::Grey ? 1 : 4;
    if (!upright || upright->isNull() || upright->size() != orientedSize(stored, orientation)
        || upright->depth() != pixelBytes * 8 || stored.isEmpty()) {
        if (error)
            *error = QStringLiteral("no image of the upright size to decode into");
        return false;
    }
    J_COLOR_SPACE colourSpace = JCS_GRAYSCALE;
    if (pixels == JpegPixels::Cmyk)
        colourSpace = JCS_CMYK;
    else if (pixels == JpegPixels::Rgb32)
        colourSpace = Q_BYTE_ORDER == Q_BIG_ENDIAN ? JCS_EXT_XRGB : JCS_EXT_BGRX;
    const qsizetype stripBytesPerLine = qsizetype(stored.width()) * pixelBytes;
    const bool turnBeside = qint64(stored.width()) * stored.height() >= TurnBesideFrom
                            && QThread::idealThreadCount() > 1;
    std::vector<uchar> strips(size_t(stripBytesPerLine) * StripRows * (turnBeside ? Strips : 1));
    auto job = std::make_unique<Job>();
    job->data = &data;
    job->stored = stored;
    job->colourSpace = colourSpace;
    job->pixelBytes = pixelBytes;
    job->orientation = orientation;
    job->upright = upright->bits();
    job->uprightBytesPerLine = upright->bytesPerLine();
    for (int i = 0; i < Strips; ++i)
        job->strip[i] = strips.data() + (turnBeside ? i : 0) * stripBytesPerLine * StripRows;
    job->stripBytesPerLine = stripBytesPerLine;
    std::unique_ptr<TurnBeside> beside;
    if (turnBeside) {
        Job *plain = job.get();
        try {
            beside = std::make_unique<TurnBeside>([plain](const Strip &strip) {
                turnRows(strip.rows, plain->stripBytesPerLine, plain->stored, strip.first, strip.count,
                         plain->pixelBytes, plain->upright, plain->uprightBytesPerLine, plain->orientation);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the strips are turned here.
        }
    }
    job->beside = beside.get();
    const bool decoded = run(job.get());
    // The strips and the picture are let go only after their last turn.
    if (beside)
        beside->end();
    if (decoded)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(job->failure.message);
    return false;
}

} // namespace quorvid
