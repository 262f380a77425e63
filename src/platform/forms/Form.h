// A top-level window built from a form description, owning its components.
#pragma once

#include <stdexcept>
#include <string>

#include "Component.h"
#include "FormDescription.h"

class QWidget;

namespace mottlex {

class TFormWindow;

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

  void Show();
  void Close();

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

  // Gives `event` to every button whose description names `handler` as its
  // click handler.
  void BindEvent(const std::string& handler, const TNotifyEvent& event);

 private:
  void CreateComponents();
  void SetTabOrder();
  void AcceptFileDrops();

  const TFormDescription& description_;
  TFormWindow* window_;
};

}  // namespace mottlex
