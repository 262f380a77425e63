// The roots of the form layer: objects, components that own components, and
// the event type of a click.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mottlex {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A handler of a parameterless event; `sender` is the object that fired it.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A named object that owns the components created with it as their owner and
// destroys them with itself, newest first.
class TComponent : public TObject {
 public:
  // With an owner, the owner takes the new component over.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // The owned component of that name, or nullptr.
  TComponent* FindComponent(const std::string& name) const;
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index).get(); }

 protected:
  // Destroys every owned component now; derived classes whose components
  // depend on their own members call this first in their destructor.
  void DestroyComponents();

 private:
  void Insert(TComponent* component) { components_.emplace_back(component); }

  TComponent* owner_;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

}  // namespace mottlex
