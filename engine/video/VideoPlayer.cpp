/*
 * Plays a clip by keeping one decoded picture ahead of the one on show. Play opens the file, puts
 * the first picture in the texture and decodes the second; Update passes unscaled time to Advance,
 * which swaps in pictures as they fall due. DecodeNext fills the waiting picture, and its failures
 * go through Fail, which stops the player and tells listeners.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoDecoder.h"

namespace cf {

// Defined here, like the destructor, because VideoDecoder is only forward-declared in the header.
VideoPlayer::VideoPlayer() : _decoder(std::make_unique<VideoDecoder>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Describe(Fields<VideoPlayer>& f) {
  f.Field("url", &VideoPlayer::url)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("playOnAwake", &VideoPlayer::playOnAwake);
}

bool VideoPlayer::IsPrepared() const {
  return _decoder->IsOpen();
}

void VideoPlayer::Awake() {
  if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::Play() {
  if (_decoder->IsOpen() && _openUrl == url) {
    _playing = true;
    return;
  }
  Stop();
  std::string error;
  if (url.empty() || !_decoder->Open(url, &error)) {
    Fail(url.empty() ? "video player has no file to play" : error);
    return;
  }
  _openUrl = url;
  // A clip of the same size reuses the texture and sprite.
  if (!_texture || _texture->Width() != _decoder->Width() || _texture->Height() != _decoder->Height()) {
    _texture = std::make_shared<Texture>(_decoder->Width(), _decoder->Height());
    _texture->SetName("video:" + url);
    _sprite = std::make_shared<Sprite>();
    _sprite->texture = _texture;
  }
  _framesDecoded = 0;
  _time = 0;
  if (!DecodeNext()) {
    Fail(error.empty() ? "video '" + url + "' holds no picture" : error);
    return;
  }
  // The swap copies no pixels, and the old buffer becomes the target of the next decode.
  _texture->Pixels().swap(_pending);
  _texture->MarkChanged();
  _hasPending = false;
  DecodeNext();
  if (Image* image = GetComponent<Image>()) image->sprite = _sprite;
  _playing = true;
}

// The texture and sprite are left alone, so the last picture stays visible.
void VideoPlayer::Stop() {
  _playing = false;
  _hasPending = false;
  _decoder->Close();
  _openUrl.clear();
  _time = 0;
}

void VideoPlayer::OnDisable() {
  Stop();
}

void VideoPlayer::Update() {
  if (_playing) Advance(Time::UnscaledDeltaTime());
}

// False without a call to Fail means the clip has ended.
bool VideoPlayer::DecodeNext() {
  std::string error;
  if (_decoder->NextFrame(_pending, _pendingTime, &error)) {
    _hasPending = true;
    ++_framesDecoded;
    return true;
  }
  _hasPending = false;
  if (!error.empty()) Fail(error);
  return false;
}

void VideoPlayer::Advance(double seconds) {
  if (!_playing || seconds <= 0) return;
  _time += seconds;
  // Skip to the latest picture that is due; a long frame drops pictures instead of lagging behind.
  bool shown = false;
  // With pictures due at 0.04, 0.08 and 0.12 and the clock at 0.10, the first two are swapped in,
  // the third waits and the texture is marked once. The cap also ends the call for a looping clip
  // whose single picture at 0 is due again after each rewind.
  for (int guard = 0; guard < 1000 && _playing; ++guard) {
    if (!_hasPending) {
      if (!isLooping) {
        _playing = false;
        break;
      }
      std::string error;
      if (!_decoder->Rewind(&error)) {
        Fail(error);
        return;
      }
      // Picture times start from 0 again after a rewind, so the clock must too.
      _time = 0;
      if (!DecodeNext()) {
        // On a decoding error DecodeNext has already called Fail, which cleared `_playing`; the
        // check avoids a second report.
        if (_playing) Fail("video '" + url + "' holds no picture after rewinding");
        return;
      }
    }
    if (_pendingTime > _time) break;
    _texture->Pixels().swap(_pending);
    shown = true;
    DecodeNext();
  }
  if (shown) _texture->MarkChanged();
}

// Stops first, so listeners find the player already closed.
void VideoPlayer::Fail(const std::string& message) {
  Stop();
  Log::Error("[VideoPlayer] " + message);
  errorReceived.Raise(*this, message);
}

}  // namespace cf
