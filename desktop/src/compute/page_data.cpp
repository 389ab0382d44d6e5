// Page data joins two sources: the model's declaration of a capability fixes which
// rows exist, their order, types, choices and whether they are required; the index
// document supplies the worked example's values (and a formula's example target).
#include "orvane/page_data.hpp"

#include "la/registration.hpp"

namespace orvane {
namespace {

const CapData* find_cap(const ModelIndex* index, std::string_view key) {
  if (index == nullptr) return nullptr;
  auto it = index->caps.find(std::string(key));
  return it != index->caps.end() ? &it->second : nullptr;
}

// The row's value and unit from the worked example, or empty with the kind's unit.
void fill_example(FormInput& row, const CapData* cap) {
  row.value.clear();
  row.unit = row.kind_unit;
  if (cap != nullptr) {
    if (auto it = cap->example.find(row.symbol); it != cap->example.end()) {
      row.value = it->second.value;
      if (!it->second.unit.empty()) row.unit = it->second.unit;
    }
  }
  row.example_value = row.value;
  row.example_unit = row.unit;
}

std::string spaced_kind_name(std::string_view kind) {
  std::string out(kind);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

CapabilityPageData relation_page(const ov::Model& model, const ov::Relation& relation, const CapData* cap) {
  CapabilityPageData page;
  page.inputs.reserve(relation.symbols.size());
  for (const ov::RelationSymbol& s : relation.symbols) {
    FormInput row;
    row.kind_unit = kind_reference_unit(model, s.kind);
    row.symbol = s.name;
    fill_example(row, cap);
    row.meaning = s.desc.empty() ? spaced_kind_name(s.kind) : s.desc;
    row.type = "number";
    row.required = !s.default_value.has_value();
    page.inputs.push_back(std::move(row));
  }
  // The index may name the example's target; one that is no symbol of the relation is
  // not trusted, and the equation's left-hand side is asked for instead.
  page.target = relation.lhs;
  if (cap != nullptr && cap->target) {
    for (const ov::RelationSymbol& s : relation.symbols) {
      if (s.name == *cap->target) page.target = *cap->target;
    }
  }
  page.example_target = page.target;
  page.target_choice = true;
  return page;
}

CapabilityPageData procedure_page(const ov::Model& model, const ov::Procedure& procedure, const CapData* cap) {
  CapabilityPageData page;
  page.inputs.reserve(procedure.inputs.size());
  for (const ov::InputSpec& spec : procedure.inputs) {
    FormInput row;
    row.kind_unit = kind_reference_unit(model, spec.kind);
    row.symbol = spec.symbol;
    fill_example(row, cap);
    row.meaning = spec.meaning;
    row.type = spec.type.empty() ? std::string("number") : spec.type;
    row.choices = spec.choices;
    row.required = spec.required;
    page.inputs.push_back(std::move(row));
  }
  return page;
}

}  // namespace

std::string kind_reference_unit(const ov::Model& model, std::string_view kind) {
  auto it = model.kinds.find(std::string(kind));
  return it != model.kinds.end() ? it->second.unit : std::string();
}

std::optional<CapabilityPageData> build_page_data(const ov::Model& model, const ModelIndex* index,
                                                  std::string_view model_id, std::string_view key) {
  const CapData* cap = find_cap(index, key);
  std::optional<CapabilityPageData> page;
  if (const ov::Relation* relation = ov::find_relation(model.relations, key)) {
    page = relation_page(model, *relation, cap);
  } else if (const ov::Procedure* procedure = ov::find_procedure(model.procedures, key)) {
    page = procedure_page(model, *procedure, cap);
  } else {
    return std::nullopt;
  }
  page->key = std::string(key);
  page->model = model_id;
  return page;
}

std::optional<CapabilityPageData> build_capability_page_data(std::string_view key) {
  const la::ModelRegistration& registration = la::linear_algebra_registration();
  const ov::Model& model = registration.accessor();
  return build_page_data(model, model_index(registration.id), registration.id, key);
}

}  // namespace orvane
