#pragma once
// Plays a video file into a texture, shown by the Image on the same object (its sprite is set to
// the video's picture while a video is prepared). Pictures advance on unscaled time, so a paused
// or slowed game does not stop the clip. The whole file is never held in memory: one picture is
// decoded when its time has come.
//
// A file that cannot be opened or decoded stops the player and raises errorReceived with the
// decoder's message; nothing is thrown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace cf {

template <class T>
class Fields;
class VideoDecoder;

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // A file path (an absolute path or one relative to the working folder).
  std::string url;
  bool isLooping = true;
  bool playOnAwake = false;

  // (player, message) when the file cannot be played.
  Event<VideoPlayer&, const std::string&> errorReceived;

  static void Describe(Fields<VideoPlayer>& f);

  // Opens `url` when it is not open yet, shows its first picture and plays from there.
  void Play();
  // Stops and closes the file; the next Play starts from the beginning.
  void Stop();
  bool IsPlaying() const { return _playing; }
  // A file is open (its first picture is in the texture).
  bool IsPrepared() const;
  // The texture the pictures go to (null before the first picture).
  const TexturePtr& GetTexture() const { return _texture; }
  // Seconds into the clip.
  double Time() const { return _time; }
  // Pictures decoded since the last Play (tests, statistics).
  int FramesDecoded() const { return _framesDecoded; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Moves the clip on by `seconds` (Update does it with the frame's unscaled time).
  void Advance(double seconds);

 private:
  bool DecodeNext();
  void Fail(const std::string& message);

  std::unique_ptr<VideoDecoder> _decoder;
  std::string _openUrl;
  TexturePtr _texture;
  SpritePtr _sprite;
  std::vector<std::uint8_t> _pending;  // the next picture, decoded ahead
  double _pendingTime = 0;
  bool _hasPending = false;
  double _time = 0;
  bool _playing = false;
  int _framesDecoded = 0;
};

}  // namespace cf
