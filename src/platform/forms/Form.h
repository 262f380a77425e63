// A top-level window built from a form description, owning its components.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "Component.h"
#include "FormDescription.h"

class QWidget;

namespace mottlex {

class TFormWindow;

// How far the window's frame (title bar, borders) reaches beyond its client
// area on each side.
struct TFrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const TFrameMargins&) const = default;
};

class TForm : public TComponent {
 public:
  // Builds the window and every component of `description`, in its order.
  // The description is kept by reference: it must outlive the form (form
  // descriptions are constants of the program).
  TForm(TComponent* owner, const TFormDescription& description);
  ~TForm() override;

  std::string Caption() const;
  int Left() const;
  int Top() const;
  int ClientWidth() const;
  int ClientHeight() const;
  // The outer width and height, frame included: where a window beside it
  // may start.
  int Width() const;
  int Height() const;
  // The outer rectangle on the screen, frame included.
  TRect BoundsRect() const;
  // Moves the window's outer top-left corner to (left, top) on the screen.
  void MoveTo(int left, int top);
  // Resizes the client area (within the form's minimum size).
  void SetClientSize(int width, int height);
  // Places the client area so that a frame of `frame` around it covers
  // `outer`. The system tells a window's frame only some time after showing
  // it (see OnFrameShown): until then the caller says what to expect.
  void SetBoundsRect(const TRect& outer, const TFrameMargins& frame);
  int MinClientWidth() const;
  // The frame as the system has drawn it (none before the window is shown).
  TFrameMargins FrameMargins() const;
  // The part of the screen the form is on that windows may take: the
  // screen without its task bars and docks.
  TRect WorkArea() const;
  bool Visible() const;

  void Show();
  // Closes the form, unless OnCloseQuery says it cannot close now.
  void Close();
  // A disabled form takes no input and looks so, its controls grayed.
  void SetEnabled(bool enabled);
  // Puts the form above the program's other windows and gives it the focus.
  void BringToFront();

  // A form that takes file drops refuses them while this is false.
  void SetFileDropsAccepted(bool accepted);
  // Runs after a dropped file's path has been put into the form's drop edit.
  TNotifyEvent OnFileDropped;
  // Runs when the form has been resized and its controls have followed
  // their anchors.
  TNotifyEvent OnResize;
  // Runs once, when the window is first painted: the system has drawn its
  // frame by then, and FrameMargins tells it.
  TNotifyEvent OnFrameShown;
  // Asked before the form closes (by Close or the window's close button);
  // setting canClose to false keeps it open.
  std::function<void(TObject* sender, bool& canClose)> OnCloseQuery;

  // The Qt window of the form (for the layer and its tests).
  QWidget* Widget() const;

 protected:
  // The component the description created under `name`, as its class.
  template <class TComponentClass>
  TComponentClass* Component(const std::string& name) const {
    auto* component = dynamic_cast<TComponentClass*>(FindComponent(name));
    if (component == nullptr) throw std::logic_error("form has no component " + name);
    return component;
  }

  // Gives `event` to every control whose description names `handler`: as
  // the click of a button or check box, the end of editing of an edit, the
  // change of a tab set.
  void BindEvent(const std::string& handler, const TNotifyEvent& event);

 private:
  void CreateComponents();
  void SetTabOrder();
  void AcceptFileDrops();
  void FollowResize();

  const TFormDescription& description_;
  TFormWindow* window_;
  bool fileDropsAccepted_ = true;
  bool painted_ = false;
};

}  // namespace mottlex
