/*
 * Makes a short test video without any input material: each frame is painted in memory as RGBA,
 * converted to YUV 4:2:0, encoded as MPEG-4 and written to an mp4 file through FFmpeg. The picture
 * depends only on the look and the frame index. Encoding steps leave a single-pass loop on
 * failure, so one block of cleanup serves success and failure alike. A second entry point runs the
 * same path on a temporary file and returns its bytes.
 */
#include "tools/promo_server/TestCreative.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace cf::promo {

namespace {

struct Rgb {
  float r, g, b;
};

// `h` is in degrees and not negative, and wraps at 360; `s` and `v` run from 0 to 1. The whole
// part of h/60 picks one of six sectors and the fraction blends within it. For h 200, s 0.55, v
// 0.95: sector 3, fraction 0.33, giving about (0.43, 0.78, 0.95), a light blue.
Rgb Hsv(float h, float s, float v) {
  h = std::fmod(h, 360.0f) / 60.0f;
  const int i = static_cast<int>(h);
  const float f = h - static_cast<float>(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// One picture: a sky gradient, a cup at the bottom and a ball bouncing down into it.
void Paint(std::vector<std::uint8_t>& rgba, const CreativeLook& look, int index) {
  const int w = look.width, h = look.height;
  // Runs from 0 to just below 1, as the last index is frames - 1.
  const float t = static_cast<float>(index) / static_cast<float>(look.frames);
  const float ballX = 0.2f * static_cast<float>(w) + 0.3f * static_cast<float>(w) * t;
  // The cosine peaks at t = 0, 1/3 and 2/3, and the factor 1 - t lowers each peak. The ball's
  // centre starts at 0.25 of the height, rises only to 0.40 at t = 1/3, and is never lower than
  // 0.70, while x moves from 0.2 of the width towards the cup at 0.5.
  const float bounce = std::fabs(std::cos(t * 3.0f * 3.14159f)) * (1.0f - t);
  const float ballY = static_cast<float>(h) * (0.25f + 0.45f * (1.0f - bounce));
  const float radius = static_cast<float>(h) * 0.09f;
  const float cupX = 0.5f * static_cast<float>(w), cupTop = 0.68f * static_cast<float>(h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fy = static_cast<float>(y) / static_cast<float>(h);
      Rgb c = Hsv(look.hue + 40.0f * fy, 0.55f, 0.95f - 0.35f * fy);
      const float dx = static_cast<float>(x) - ballX, dy = static_cast<float>(y) - ballY;
      if (dx * dx + dy * dy < radius * radius) c = Hsv(look.hue + 180.0f, 0.8f, 1.0f);
      // Half the cup's width in this row: 0.12 of the picture width at the rim, narrowing to 0.084
      // at the bottom edge. The cup is painted after the ball and so hides the part of it that
      // dips below the rim.
      const float half = 0.12f * static_cast<float>(w) *
                         (1.0f - 0.3f * (static_cast<float>(y) - cupTop) / (static_cast<float>(h) - cupTop));
      if (static_cast<float>(y) > cupTop && std::fabs(static_cast<float>(x) - cupX) < half)
        c = {0.98f, 0.85f, 0.2f};
      // Stripes scrolling along the top edge show that the picture moves.
      if (y < h / 12 && ((x + index * 4) / 16) % 2 == 0) c = {1, 1, 1};
      std::uint8_t* p =
          &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                4];
      p[0] = static_cast<std::uint8_t>(c.r * 255.0f);
      p[1] = static_cast<std::uint8_t>(c.g * 255.0f);
      p[2] = static_cast<std::uint8_t>(c.b * 255.0f);
      p[3] = 255;
    }
  }
}

}  // namespace

bool WriteTestCreative(const std::string& file, const CreativeLook& look, std::string* error) {
  // Returns false so that a caller can report and return in one expression, as the last line does.
  auto fail = [&](const char* why) {
    if (error) *error = std::string("test creative: ") + why;
    return false;
  };
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "mp4", file.c_str()) < 0 || !oc)
    return fail("no mp4 muxer");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* st = avformat_new_stream(oc, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  SwsContext* sws = nullptr;
  bool ok = false;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(look.width * look.height * 4));
  // Takes out all packets that are ready; the loop ends when the encoder wants more input or is
  // finished. Times are rescaled because the muxer may choose its own time base: from 1/25 to
  // 1/12800, time 3 becomes 1536.
  auto drain = [&]() {
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(oc, pkt);
    }
  };
  do {
    if (!c || !st || !frame || !pkt) break;
    c->width = look.width;
    c->height = look.height;
    c->time_base = AVRational{1, look.fps};
    c->framerate = AVRational{look.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = 600000;
    c->gop_size = 12;
    // Must be set before the encoder is opened. Formats such as mp4 keep the codec's header data
    // once in the container instead of in the stream.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) break;
    // Copied only after opening, when the encoder has produced its header data.
    if (avcodec_parameters_from_context(st->codecpar, c) < 0) break;
    st->time_base = c->time_base;
    if (avio_open(&oc->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) break;
    if (avformat_write_header(oc, nullptr) < 0) break;
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    if (av_frame_get_buffer(frame, 0) < 0) break;
    sws = sws_getContext(look.width, look.height, AV_PIX_FMT_RGBA, look.width, look.height,
                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) break;
    for (int i = 0; i < look.frames; ++i) {
      Paint(rgba, look, i);
      // The encoder may still hold a reference to the previous picture; this gives the frame its
      // own buffer before it is overwritten.
      av_frame_make_writable(frame);
      const std::uint8_t* src[1] = {rgba.data()};
      const int stride[1] = {look.width * 4};
      sws_scale(sws, src, stride, 0, look.height, frame->data, frame->linesize);
      // Counted in units of 1/fps, so at 24 fps frame 12 is shown at 0.5 s.
      frame->pts = i;
      if (avcodec_send_frame(c, frame) < 0) break;
      drain();
    }
    // A null frame tells the encoder that the input has ended; the packets it held back must be
    // drained before the trailer is written.
    avcodec_send_frame(c, nullptr);
    drain();
    ok = av_write_trailer(oc) >= 0;
  } while (false);
  sws_freeContext(sws);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  // Closed before the context is freed, since freeing the context does not close the file.
  if (oc && oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok || fail("encoding failed");
}

std::string TestCreativeBytes(const CreativeLook& look, std::string* error) {
  char name[] = "/tmp/cupfall_creative_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    if (error) *error = "test creative: no temporary file";
    return {};
  }
  // Only the unique name is needed, as the encoder opens the file by path.
  close(fd);
  // The muxer picks its format from the name's ending.
  const std::string file = std::string(name) + ".mp4";
  std::rename(name, file.c_str());
  std::string bytes;
  // On failure `bytes` stays empty and `error` has been filled by the call; the file is removed
  // either way.
  if (WriteTestCreative(file, look, error)) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  std::remove(file.c_str());
  return bytes;
}

}  // namespace cf::promo
