#pragma once
// Decodes a video file frame by frame into RGBA pixels (FFmpeg's libavformat, libavcodec and
// libswscale). Made for short promotion clips that come from a server, so the file is treated as
// outside input: only local files are read (no network or other protocols a container might point
// to), only MP4/QuickTime containers are accepted, and pictures larger than kMaxSide on a side are
// refused. Audio is ignored.
//
// The browser build has no decoder: Open fails with "video is not available in this build".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cf {

class VideoDecoder {
 public:
  static constexpr int kMaxSide = 2048;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // False with `error` set when the file is missing, not a video or not decodable.
  bool Open(const std::string& file, std::string* error);
  void Close();
  bool IsOpen() const;
  int Width() const;
  int Height() const;

  // Decodes the next picture into `rgba` (Width() x Height() x 4 bytes, rows bottom to top, the
  // buffer is resized only when its size is wrong) and its presentation time in seconds from the
  // start. False at the end of the stream (`error` left empty) or on a decoding error (`error` set).
  bool NextFrame(std::vector<std::uint8_t>& rgba, double& seconds, std::string* error);
  // Back to the first picture.
  bool Rewind(std::string* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace cf
