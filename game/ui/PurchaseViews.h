#pragma once
// Connects the level scene's purchase screens to the purchases controller: the no-ads buttons of
// the win and settings panels and the restore button buy and restore through it, and its
// blocking messages show in this scene's popup. Called by the UI manager when the scene starts;
// the controller keeps only weak handles, so nothing is left dangling when the scene goes.
namespace cf {

class InteractionBlockerPopup;

void ConnectPurchaseViews(InteractionBlockerPopup* popup);

}  // namespace cf
