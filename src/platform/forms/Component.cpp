/*
 * Keeps the ownership tree: a component given an owner enters that owner's list while it is
 * constructed, and leaves it by being destroyed.
 */
#include "Component.h"

namespace mottlex {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->Insert(this);
}

TComponent::~TComponent() { DestroyComponents(); }

// Searches direct children only; of equal names the oldest wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
  for (const auto& component : components_) {
    if (component->Name() == name) return component.get();
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) components_.pop_back();
}

}  // namespace mottlex
