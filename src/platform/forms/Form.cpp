/*
 * Builds a Qt window from a form description and ties the window's callbacks to the form's events.
 * The constructor sizes the window and creates the components before it sets the tab order and
 * file drops, since both work on controls that already exist. A resize comes back through
 * FollowResize, which adjusts the controls before OnResize runs; a close asks OnCloseQuery first.
 * Positions and sizes are read from the Qt window on demand, so the form keeps no copy that could
 * go stale.
 */
#include "Form.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "Application.h"
#include "Button.h"
#include "CheckBox.h"
#include "Edit.h"
#include "FormWindow.h"
#include "Label.h"
#include "Memo.h"
#include "OpenDialog.h"
#include "PaintBox.h"
#include "QtGraphics.h"
#include "SaveDialog.h"
#include "StringGrid.h"
#include "TabSet.h"

namespace mottlex {
namespace {

// CustomizeWindowHint switches off Qt's default title-bar buttons, so a button appears only when
// its flag is added here. The close button comes with biSystemMenu: without that icon the form has
// neither.
Qt::WindowFlags FlagsOf(const TFormDescription& form) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (form.borderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.borderIcons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (form.borderIcons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// An auto-sized form's client area is the extent of its controls.
QSize ClientSizeOf(const TFormDescription& form) {
  if (!form.autoSize) return QSize(form.clientWidth, form.clientHeight);
  QSize extent(0, 0);
  // The extent is measured from the client area's origin: controls spanning 10 to 60 and 40 to 70
  // give a width of 70, with no margin added.
  for (const TControlDescription& control : form.components) {
    if (control.kind == TControlKind::OpenDialog) continue;
    extent = extent.expandedTo(QSize(control.left + control.width, control.top + control.height));
  }
  return extent;
}

// ApplySize and FollowResize both ask this, so a form whose size is fixed never has its controls
// rearranged.
bool IsResizable(const TFormDescription& form) {
  return !form.autoSize && form.borderStyle == TBorderStyle::bsSizeable;
}

void ApplySize(QWidget& window, const TFormDescription& form) {
  if (!IsResizable(form)) {
    // The border may be dragged, but the client area keeps its size.
    window.setFixedSize(ClientSizeOf(form));
    return;
  }
  window.setMinimumSize(form.minClientWidth, form.minClientHeight);
  window.resize(form.clientWidth, form.clientHeight);
}

}  // namespace

TForm::TForm(TComponent* owner, const TFormDescription& description)
    : TComponent(owner), description_(description), window_(new TFormWindow) {
  SetName(description.name);
  window_->setObjectName(QString::fromStdString(description.name));
  window_->setWindowFlags(FlagsOf(description));
  window_->setWindowTitle(QString::fromStdString(description.caption));
  window_->setFont(ToQFont(description.font));
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, ToQColor(description.color));
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
  ApplySize(*window_, description);
  if (description.position == TPosition::poDesigned) window_->move(description.left, description.top);
  CreateComponents();
  SetTabOrder();
  AcceptFileDrops();
  // Qt holds back the resize event of a hidden window until just before it is shown, so the size
  // set above is still reported through this callback.
  window_->onResized = [this] {
    FollowResize();
    if (OnResize) DispatchEvent([this] { OnResize(this); });
  };
  window_->onPainted = [this] {
    if (painted_) return;
    // Set before the handler runs, so a repaint that the handler causes does not run it a second
    // time.
    painted_ = true;
    if (OnFrameShown) DispatchEvent([this] { OnFrameShown(this); });
  };
  window_->mayClose = [this] {
    // The handler writes to this local through a reference, so it has to finish before mayClose
    // returns. With no handler the form may close.
    bool canClose = true;
    if (OnCloseQuery) DispatchEvent([this, &canClose] { OnCloseQuery(this, canClose); });
    return canClose;
  };
  window_->onClosed = [this] {
    if (Application->MainForm() == this) QApplication::quit();
  };
}

TForm::~TForm() {
  // The controls' widgets are children of the window: they go first.
  DestroyComponents();
  delete window_;
}

void TForm::CreateComponents() {
  QWidget* client = window_;
  const TFontDescription& font = description_.font;
  for (const TControlDescription& control : description_.components) {
    // The form is passed as owner, so the pointers are not kept here; the dialogs get no parent
    // widget. A new kind needs its own case, or nothing is created and looking it up by name
    // throws.
    switch (control.kind) {
      case TControlKind::Label: new TLabel(this, client, control, font); break;
      case TControlKind::Edit: new TEdit(this, client, control, font); break;
      case TControlKind::Button: new TButton(this, client, control, font); break;
      case TControlKind::Memo: new TMemo(this, client, control, font); break;
      case TControlKind::OpenDialog: new TOpenDialog(this, control); break;
      case TControlKind::SaveDialog: new TSaveDialog(this, control); break;
      case TControlKind::PaintBox: new TPaintBox(this, client, control, font); break;
      case TControlKind::StringGrid: new TStringGrid(this, client, control, font); break;
      case TControlKind::TabSet: new TTabSet(this, client, control, font); break;
      case TControlKind::CheckBox: new TCheckBox(this, client, control, font); break;
    }
  }
}

void TForm::SetTabOrder() {
  std::vector<TControl*> stops;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    if (control != nullptr && control->TabOrder() >= 0) stops.push_back(control);
  }
  // Stable, so controls with equal tab orders keep their creation order. Qt links stops pairwise,
  // and the pairs must run from first to last: orders 2, 0, 1 are linked as 0 to 1, then 1 to 2.
  std::stable_sort(stops.begin(), stops.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (std::size_t i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
  }
}

void TForm::AcceptFileDrops() {
  if (description_.dropFilesInto.empty()) return;
  // Throws std::logic_error when the description names no such edit, so a wrong name shows up
  // while the form is being built.
  auto* target = Component<TEdit>(description_.dropFilesInto);
  window_->setAcceptDrops(true);
  for (QWidget* child : window_->findChildren<QWidget*>()) window_->CatchFileDropsOn(*child);
  // The flag is read at each drag, so SetFileDropsAccepted takes effect without setting the
  // callbacks again.
  window_->acceptsFileDrops = [this] { return fileDropsAccepted_; };
  window_->onFileDropped = [this, target](const QString& path) {
    target->SetText(path.toStdString());
    if (OnFileDropped) OnFileDropped(this);
  };
}

void TForm::FollowResize() {
  if (!IsResizable(description_)) return;
  // Measured from the designed size, not the previous one, so rounding does not add up over many
  // resizes. With a designed width of 600, a current width of 701 and a share of 50, the change is
  // 101: left controls get 50, right controls shift by 50 and get the remaining 51. Without a
  // split, every control gets the whole change.
  const int widthChange = window_->width() - description_.clientWidth;
  const int heightChange = window_->height() - description_.clientHeight;
  const int split = description_.columnSplit;
  const int leftShare = split > 0 ? widthChange * description_.leftColumnShare / 100 : widthChange;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    if (control == nullptr) continue;
    if (split == 0 || control->DesignedLeft() < split) {
      control->FollowClientResize(0, leftShare, heightChange);
    } else {
      control->FollowClientResize(leftShare, widthChange - leftShare, heightChange);
    }
  }
}

// `handler` must not be empty: it would equal the onEdited of controls that name no handler, and
// Component throws on the first that is not an edit. A name no control uses binds nothing, and
// binding a name again replaces the earlier event.
void TForm::BindEvent(const std::string& handler, const TNotifyEvent& event) {
  for (const TControlDescription& control : description_.components) {
    if (control.onClick == handler && control.kind == TControlKind::Button) {
      Component<TButton>(control.name)->OnClick = event;
    }
    if (control.onClick == handler && control.kind == TControlKind::CheckBox) {
      Component<TCheckBox>(control.name)->OnClick = event;
    }
    if (control.onEdited == handler) Component<TEdit>(control.name)->OnEdited = event;
    if (control.onChange == handler) Component<TTabSet>(control.name)->OnChange = event;
  }
}

std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
int TForm::Left() const { return window_->x(); }
int TForm::Top() const { return window_->y(); }
int TForm::ClientWidth() const { return window_->width(); }
int TForm::ClientHeight() const { return window_->height(); }
int TForm::Width() const { return window_->frameGeometry().width(); }
int TForm::Height() const { return window_->frameGeometry().height(); }

TRect TForm::BoundsRect() const {
  const QRect frame = window_->frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void TForm::MoveTo(int left, int top) { window_->move(left, top); }
void TForm::SetClientSize(int width, int height) { window_->resize(width, height); }

void TForm::SetBoundsRect(const TRect& outer, const TFrameMargins& frame) {
  // setGeometry takes the client rectangle, without the frame. An outer 800 x 600 at (100, 50)
  // with margins 8, 31, 8, 8 becomes 784 x 561 at (108, 81).
  window_->setGeometry(outer.left + frame.left, outer.top + frame.top, outer.width - frame.left - frame.right,
                       outer.height - frame.top - frame.bottom);
}

int TForm::MinClientWidth() const { return window_->minimumWidth(); }

TFrameMargins TForm::FrameMargins() const {
  const QRect frame = window_->frameGeometry(), client = window_->geometry();
  // QRect's right() and bottom() are the last pixel inside, one less than left plus width; the
  // offset is in both terms and cancels out.
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

TRect TForm::WorkArea() const {
  const QScreen* screen = window_->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

void TForm::SetFileDropsAccepted(bool accepted) { fileDropsAccepted_ = accepted; }
bool TForm::Visible() const { return window_->isVisible(); }

void TForm::Show() { window_->show(); }
void TForm::Close() { window_->close(); }
void TForm::SetEnabled(bool enabled) { window_->setEnabled(enabled); }

void TForm::BringToFront() {
  window_->raise();
  window_->activateWindow();
}

QWidget* TForm::Widget() const { return window_; }

}  // namespace mottlex
