/*
 * Reads a local video file with FFmpeg and hands out its pictures one at a time as RGBA, or, in
 * the browser build, answers each request with failure. Open sets up the container, the decoder
 * and the buffers; NextFrame pulls a picture through Receive, converts it and works out its time;
 * Rewind goes back to the start. The FFmpeg state lives in Impl, whose Close releases it and also
 * cleans up after a failed Open. A non-null codec is the mark of an open file.
 */
#include "engine/video/VideoDecoder.h"

#ifndef __EMSCRIPTEN__
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#endif

#include <fmt/format.h>

namespace cf {

#ifdef __EMSCRIPTEN__

// The header's unique_ptr needs a complete type to destroy, so an empty one is defined; `_impl`
// stays null in this build.
struct VideoDecoder::Impl {};
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;
bool VideoDecoder::Open(const std::string&, std::string* error) {
  if (error) *error = "video is not available in this build";
  return false;
}
void VideoDecoder::Close() {}
bool VideoDecoder::IsOpen() const {
  return false;
}
int VideoDecoder::Width() const {
  return 0;
}
int VideoDecoder::Height() const {
  return 0;
}
// The error is set because false with an empty error would mean the normal end of the stream.
bool VideoDecoder::NextFrame(std::vector<std::uint8_t>&, double&, std::string* error) {
  if (error) *error = "video is not available in this build";
  return false;
}
bool VideoDecoder::Rewind(std::string* error) {
  if (error) *error = "video is not available in this build";
  return false;
}

#else

namespace {
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

// Owns the FFmpeg objects through raw pointers, where null means not held.
struct VideoDecoder::Impl {
  std::string file;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  double timeBase = 0;
  // In units of the stream's time base, not in seconds.
  std::int64_t startPts = 0;
  bool flushing = false;  // the end of the file was reached, the decoder is handing out what it holds

  ~Impl() { Close(); }
  // Works on a half-opened state and may be called repeatedly, since these free functions accept
  // null. The scaler is nulled by hand because sws_freeContext gets only a copy of the pointer;
  // the others clear theirs. `file` is kept so that Rewind can open it again.
  void Close() {
    sws_freeContext(scaler);
    scaler = nullptr;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    stream = -1;
    flushing = false;
  }

  bool Open(const std::string& path, std::string* error) {
    Close();
    file = path;
    // The library's own lines would go to stderr; what went wrong is reported through `error`.
    av_log_set_level(AV_LOG_QUIET);
    // Every failure after this point leaves through here, so nothing opened so far stays behind
    // and IsOpen gives false.
    auto fail = [&](const std::string& why) {
      if (error) *error = fmt::format("video '{}': {}", path, why);
      Close();
      return false;
    };
    AVDictionary* options = nullptr;
    // A container can point at other files or addresses; only this one local file is read.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open worked.
    av_dict_free(&options);
    if (opened < 0) return fail(AvError(opened));
    int r = avformat_find_stream_info(format, nullptr);
    if (r < 0) return fail(AvError(r));
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return fail("no video stream it can decode");
    AVStream* s = format->streams[stream];
    const AVCodecParameters* par = s->codecpar;
    // Tested before the codec context is allocated. 2048 x 2048 passes; 2049 x 100 is refused.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
      return fail(
          fmt::format("picture of {} x {} (at most {} on a side)", par->width, par->height, kMaxSide));
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return fail("out of memory");
    r = avcodec_parameters_to_context(codec, par);
    if (r < 0) return fail(AvError(r));
    codec->thread_count = 1;
    r = avcodec_open2(codec, decoder, nullptr);
    if (r < 0) return fail(AvError(r));
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) return fail("out of memory");
    timeBase = av_q2d(s->time_base);
    // Some streams state no start time; their timestamps are then counted from 0.
    startPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    return true;
  }

  // 1: a picture in `frame`; 0: the end; -1: an error.
  int Receive(std::string* error) {
    // Asks the decoder for a picture first and feeds it one packet only when it wants more input,
    // because one packet may yield no picture or several. The limit of 1048576 rounds ends the
    // search in a file that keeps giving packets but no picture; packets of other streams count
    // too.
    for (int guard = 0; guard < 1 << 20; ++guard) {
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) return 1;
      if (r == AVERROR_EOF) return 0;
      if (r != AVERROR(EAGAIN)) {
        if (error) *error = fmt::format("video '{}': {}", file, AvError(r));
        return -1;
      }
      if (flushing) return 0;
      r = av_read_frame(format, packet);
      if (r == AVERROR_EOF) {
        flushing = true;
        // A null packet tells the decoder that no input follows. The next rounds then collect the
        // pictures it held back for reordering, which would otherwise be missing from the end of
        // the clip.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (r < 0) {
        if (error) *error = fmt::format("video '{}': {}", file, AvError(r));
        return -1;
      }
      if (packet->stream_index == stream) r = avcodec_send_packet(codec, packet);
      // Done for packets of other streams too, and before the error check, so no path keeps the
      // packet's data.
      av_packet_unref(packet);
      if (r < 0 && r != AVERROR(EAGAIN)) {
        if (error) *error = fmt::format("video '{}': {}", file, AvError(r));
        return -1;
      }
    }
    if (error) *error = fmt::format("video '{}': no picture in a million packets", file);
    return -1;
  }
};

VideoDecoder::VideoDecoder() : _impl(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& file, std::string* error) {
  return _impl->Open(file, error);
}
void VideoDecoder::Close() {
  _impl->Close();
}
bool VideoDecoder::IsOpen() const {
  return _impl->codec != nullptr;
}
int VideoDecoder::Width() const {
  return _impl->codec ? _impl->codec->width : 0;
}
int VideoDecoder::Height() const {
  return _impl->codec ? _impl->codec->height : 0;
}

bool VideoDecoder::NextFrame(std::vector<std::uint8_t>& rgba, double& seconds, std::string* error) {
  // Cleared first so that the caller can tell the end of the stream (empty) from a failure.
  if (error) error->clear();
  Impl& d = *_impl;
  if (!d.codec) {
    if (error) *error = "video: nothing is open";
    return false;
  }
  const int got = d.Receive(error);
  if (got <= 0) return false;
  const int w = d.codec->width, h = d.codec->height;
  const AVFrame* f = d.frame;
  // Reuses the scaler while the picture's size and pixel format stay the same, and builds a new
  // one when they change.
  d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler) {
    if (error) *error = fmt::format("video '{}': cannot convert its pictures", d.file);
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  if (rgba.size() != stride * static_cast<std::size_t>(h))
    rgba.assign(stride * static_cast<std::size_t>(h), 0);
  // Textures keep their rows bottom to top: write the picture upside down.
  std::uint8_t* dst[4] = {rgba.data() + stride * static_cast<std::size_t>(h - 1), nullptr, nullptr, nullptr};
  // The negative stride makes each following row land one row earlier. For a 4 x 3 picture the
  // stride is 16: the top row goes to byte 32, the next to 16, the last to 0.
  int dstStride[4] = {-static_cast<int>(stride), 0, 0, 0};
  sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
  const std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : d.startPts;
  // With a time base of 1/600 and a start of 600, a timestamp of 900 gives 0.5 s. A picture
  // without a timestamp gets 0.
  seconds = static_cast<double>(pts - d.startPts) * d.timeBase;
  av_frame_unref(d.frame);
  return true;
}

bool VideoDecoder::Rewind(std::string* error) {
  Impl& d = *_impl;
  if (!d.codec) return d.Open(d.file, error);
  // The backward flag allows a key frame at or before the start, from which decoding can begin.
  if (av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD) >= 0) {
    // Drops pictures held from the old position and ends the draining state; without this a
    // decoder that had reached the end would keep reporting it. `flushing` must be reset along
    // with it.
    avcodec_flush_buffers(d.codec);
    d.flushing = false;
    return true;
  }
  return d.Open(d.file, error);
}

#endif

}  // namespace cf
