/*
 * Relays pointer input to listeners, moves button content while pressed, swaps in the Android
 * icon, and opens and closes screens. The pointer relays raise just the events that have
 * listeners. A button takes its resting position in Start, and Update places the content from it
 * each frame. A screen runs on two flags, shown and hiding: Show sets the first, Hide sets the
 * second and either triggers the closing animation or finishes at once, and HideCompleted clears
 * both and raises OnHide.
 */
#include "game/ui/Widgets.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"

namespace cf {

void UIPanelCallbacks::OnPointerDown(const PointerEventData& e) {
  if (!OnPointerDownEvent.Empty()) OnPointerDownEvent.Raise();
  if (!OnPointerDownEventPosition.Empty()) OnPointerDownEventPosition.Raise(e.position);
}
void UIPanelCallbacks::OnPointerUp(const PointerEventData& e) {
  if (!OnPointerUpEvent.Empty()) OnPointerUpEvent.Raise();
  if (!OnPointerUpEventPosition.Empty()) OnPointerUpEventPosition.Raise(e.position);
}
void UIPanelCallbacks::OnDrag(const PointerEventData& e) {
  if (!OnDragEventPosition.Empty()) OnDragEventPosition.Raise(e.position);
  if (!OnDragEvent.Empty()) OnDragEvent.Raise();
  if (!OnDragDeltaEvent.Empty()) OnDragDeltaEvent.Raise(e.delta);
}
void UIPanelCallbacks::OnBeginDrag(const PointerEventData& e) {
  if (!OnBeginDragEventPosition.Empty()) OnBeginDragEventPosition.Raise(e.position);
  if (!OnBeginDragEvent.Empty()) OnBeginDragEvent.Raise();
}
void UIPanelCallbacks::OnEndDrag(const PointerEventData& e) {
  if (!OnEndDragEventPosition.Empty()) OnEndDragEventPosition.Raise(e.position);
  if (!OnEndDragEvent.Empty()) OnEndDragEvent.Raise();
  if (!OnEndDragDeltaEvent.Empty()) OnEndDragDeltaEvent.Raise(e.delta);
}
void UIPanelCallbacks::OnPointerClick(const PointerEventData& e) {
  if (!OnPointerClickEvent.Empty()) OnPointerClickEvent.Raise();
  if (!OnPointerClickEventPosition.Empty()) OnPointerClickEventPosition.Raise(e.position);
}

void ButtonWithPressedContentOffset::Describe(Fields<ButtonWithPressedContentOffset>& f) {
  f.Inherit<Button>()
      .Field("yOffset", &ButtonWithPressedContentOffset::yOffset)
      .Field("content", &ButtonWithPressedContentOffset::content);
}

void ButtonWithPressedContentOffset::Start() {
  if (!content) {
    Log::Error("Button should be used on a canvas with rect transform component (\"" + GetObject()->Name() +
               "\" has no content to move)");
    // With nothing to move the object is switched off, and the resting position is not read.
    GetObject()->SetActive(false);
    return;
  }
  _contentInitialY = content->anchoredPosition.y;
}

// Sets y from the stored resting value instead of adding to the current one, so the offset cannot
// build up over frames: from 20 with yOffset -10 the content sits at 10 while held and is back at
// 20 on release.
void ButtonWithPressedContentOffset::Update() {
  if (RectTransform* c = content.Get())
    c->anchoredPosition.y = _contentInitialY + (IsPressed() && IsInteractable() ? yOffset : 0.0f);
}

void ButtonWithPressedContentOffset::OnPointerDown(const PointerEventData& e) {
  Button::OnPointerDown(e);
  if (IsInteractable()) PlayButtonFeedback();
}

void AnimationEventReceiver::TriggerAnimationEvent(int index) {
  if (index < 0 || index >= static_cast<int>(OnTriggered.size())) return;
  OnTriggered[static_cast<std::size_t>(index)].Raise();
}

void PlatformIconSelector::Describe(Fields<PlatformIconSelector>& f) {
  f.Field("iosIcon", &PlatformIconSelector::iosIcon).Field("androidIcon", &PlatformIconSelector::androidIcon);
}

void PlatformIconSelector::Start() {
  if (!androidIcon) return;
  if (Image* image = GetComponent<Image>()) image->sprite = androidIcon;
}

int ShaderUtils::ShaderPropColor() {
  // Looked up on the first call and kept for the later ones.
  static const int id = Shader::PropertyToID("_LightColor");
  return id;
}

void PlayButtonFeedback() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (SoundsManager* sounds = gm->GetSoundManager()) sounds->PlayButtonClick();
  if (HapticService* haptic = gm->HapticService()) haptic->MakeSelection();
}

void UIScreen::Show() {
  _shown = true;
  _hiding = false;
  GetObject()->SetActive(true);
  // Clears a trigger left by a Hide that this Show interrupts, which could otherwise start the
  // closing clip.
  if (Animator* a = GetComponent<Animator>()) a->ResetTrigger("hide");
  OnShow.Raise();
}

void UIScreen::Hide() {
  // Repeated calls during the closing clip must not set the trigger again.
  if (!_shown || _hiding) return;
  _hiding = true;
  Animator* a = GetComponent<Animator>();
  // An animator that cannot play would not reach the clip's call to HideCompleted, so the screen
  // closes directly in that case.
  if (a && a->IsActiveAndEnabled() && a->Controller())
    a->SetTrigger("hide");
  else
    HideCompleted();
}

void UIScreen::HideCompleted() {
  if (!_shown) return;
  // Both flags are cleared before OnHide is raised, so a listener may call Show at once.
  _shown = false;
  _hiding = false;
  GetObject()->SetActive(false);
  OnHide.Raise();
}

}  // namespace cf
