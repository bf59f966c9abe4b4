/*
 * Looks up mark kinds by name in a list loaded as a data asset. GetIndexByType does the search,
 * and GetMarkByType builds on it for callers that cannot go on without the kind.
 */
#include "ui/MarkList.h"

#include <stdexcept>

namespace Game::GlobalComponent {

void MarkDetails::Reflect(engine::reflect::FieldList<MarkDetails>& t) {
  t.Field("markType", &MarkDetails::markType);
  t.Field("icon", &MarkDetails::icon);
  t.Field("color", &MarkDetails::color);
  t.Field("scale", &MarkDetails::scale);
  t.Field("offset", &MarkDetails::offset);
  t.Field("hideDistance", &MarkDetails::hideDistance);
}

}  // namespace Game::GlobalComponent

// Compares names exactly, including case; if a name occurs twice, the first entry wins.
int MarkListBase::GetIndexByType(std::string_view type) const {
  for (std::size_t i = 0; i < m_Details.size(); ++i)
    if (m_Details[i].markType == type) return static_cast<int>(i);
  return -1;
}

const Game::GlobalComponent::MarkDetails& MarkListBase::GetMarkByType(std::string_view type) const {
  const int index = GetIndexByType(type);
  if (index < 0) {
    // Lists the names that do exist, so a misspelt kind can be spotted from the message alone.
    std::string kinds;
    for (const auto& d : m_Details) kinds += (kinds.empty() ? "" : ", ") + d.markType;
    throw std::invalid_argument("Mark list '" + assetPath() + "' has no mark kind '" + std::string(type) +
                                "' (m_Details holds: " + kinds + ")");
  }
  // The reference points into m_Details and is valid only while that vector is not changed.
  return m_Details[static_cast<std::size_t>(index)];
}

ENGINE_ASSET(MarkListBase, engine::reflect::DataAsset) { t.Field("m_Details", &MarkListBase::m_Details); }
