#include "batch/RecordFields.h"

#include "features/FeatureVector.h"
#include "features/GradientFeature.h"

#include <algorithm>
#include <array>
#include <string>

namespace charcell {
namespace {

std::string Copied(const FieldValue& value) { return std::string(std::get<std::string_view>(value)); }

template <typename Numbers>
void CopyCounts(Numbers& to, const FieldValue& value) {
  const auto from = std::get<std::span<const std::int32_t>>(value);
  std::copy_n(from.begin(), to.size(), to.begin());
}

constexpr RecordField kFields[] = {
    {.name = "path",
     .kind = FieldKind::Path,
     .when = FieldWhen::Always,
     .identifies = true,
     .csvPlace = 0,
     .csvNamesFiles = true,
     .get = [](const BatchRecord& r) -> FieldValue { return std::string_view(r.path); },
     .set = [](BatchRecord& r, const FieldValue& v) { r.path = Copied(v); }},
    {.name = "index",
     .kind = FieldKind::Number,
     .when = FieldWhen::Given,
     .identifies = true,
     .csvPlace = 13,
     .get = [](const BatchRecord& r) -> FieldValue {
       if (!r.source.index) return Missing{};
       return static_cast<long long>(*r.source.index);
     },
     .set = [](BatchRecord& r, const FieldValue& v) { r.source.index = std::get<long long>(v); }},
    // Written whenever the input gives labels, null where the sample's code
    // names no character.
    {.name = "label",
     .kind = FieldKind::Text,
     .when = FieldWhen::Given,
     .csvPlace = 14,
     .get = [](const BatchRecord& r) -> FieldValue {
       if (!r.source.labelled) return Missing{};
       if (!r.source.label) return nullptr;
       return std::string_view(*r.source.label);
     },
     .set =
         [](BatchRecord& r, const FieldValue& v) {
           r.source.labelled = true;
           if (!std::holds_alternative<std::nullptr_t>(v)) r.source.label = Copied(v);
         }},
    {.name = "label_code",
     .kind = FieldKind::Text,
     .when = FieldWhen::Given,
     .csvPlace = 15,
     .get = [](const BatchRecord& r) -> FieldValue {
       if (!r.source.labelCode) return Missing{};
       return std::string_view(*r.source.labelCode);
     },
     .set = [](BatchRecord& r, const FieldValue& v) { r.source.labelCode = Copied(v); }},
    {.name = "error",
     .kind = FieldKind::Text,
     .when = FieldWhen::Failed,
     .csvPlace = 12,
     .csvNamesFiles = true,
     .get = [](const BatchRecord& r) -> FieldValue { return std::string_view(r.error); },
     .set = [](BatchRecord& r, const FieldValue& v) { r.error = Copied(v); }},
    {.name = "width",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 1,
     .get = [](const BatchRecord& r) -> FieldValue { return r.width; },
     .set = [](BatchRecord& r, const FieldValue& v) { r.width = static_cast<int>(std::get<long long>(v)); }},
    {.name = "height",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 2,
     .get = [](const BatchRecord& r) -> FieldValue { return r.height; },
     .set = [](BatchRecord& r, const FieldValue& v) { r.height = static_cast<int>(std::get<long long>(v)); }},
    // null for a road that never binarised.
    {.name = "threshold",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 3,
     .get = [](const BatchRecord& r) -> FieldValue {
       if (!r.threshold) return nullptr;
       return *r.threshold;
     },
     .set =
         [](BatchRecord& r, const FieldValue& v) {
           if (!std::holds_alternative<std::nullptr_t>(v)) r.threshold = static_cast<int>(std::get<long long>(v));
         }},
    {.name = "columns",
     .kind = FieldKind::Counts,
     .when = FieldWhen::Measured,
     .csvPlace = 8,
     .csvStem = "column_",
     .length = CellWidth,
     .get = [](const BatchRecord& r) -> FieldValue { return std::span<const std::int32_t>(r.measurements.columns); },
     .set = [](BatchRecord& r, const FieldValue& v) { CopyCounts(r.measurements.columns, v); }},
    {.name = "rows",
     .kind = FieldKind::Counts,
     .when = FieldWhen::Measured,
     .csvPlace = 9,
     .csvStem = "row_",
     .length = CellHeight,
     .get = [](const BatchRecord& r) -> FieldValue { return std::span<const std::int32_t>(r.measurements.rows); },
     .set = [](BatchRecord& r, const FieldValue& v) { CopyCounts(r.measurements.rows, v); }},
    {.name = "centre_column",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 4,
     .get = [](const BatchRecord& r) -> FieldValue { return r.measurements.centreColumn; },
     .set = [](BatchRecord& r, const FieldValue& v) { r.measurements.centreColumn = static_cast<std::int32_t>(std::get<long long>(v)); }},
    {.name = "centre_row",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 5,
     .get = [](const BatchRecord& r) -> FieldValue { return r.measurements.centreRow; },
     .set = [](BatchRecord& r, const FieldValue& v) { r.measurements.centreRow = static_cast<std::int32_t>(std::get<long long>(v)); }},
    {.name = "area",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 6,
     .get = [](const BatchRecord& r) -> FieldValue { return r.measurements.area; },
     .set = [](BatchRecord& r, const FieldValue& v) { r.measurements.area = static_cast<std::int32_t>(std::get<long long>(v)); }},
    {.name = "chain_code",
     .kind = FieldKind::Steps,
     .when = FieldWhen::Measured,
     .csvPlace = 11,
     .get = [](const BatchRecord& r) -> FieldValue { return std::span<const std::int32_t>(r.chainCode); },
     .set =
         [](BatchRecord& r, const FieldValue& v) {
           const auto steps = std::get<std::span<const std::int32_t>>(v);
           r.chainCode.assign(steps.begin(), steps.end());
         }},
    // The chain code's, kept beside it for a reader that wants no more.
    {.name = "chain_length",
     .kind = FieldKind::Number,
     .when = FieldWhen::Measured,
     .csvPlace = 7,
     .get = [](const BatchRecord& r) -> FieldValue { return static_cast<long long>(r.chainCode.size()); }},
    // The gradient feature of the normalised square (--features), after the
    // design's counts in CSV.
    {.name = "gradient",
     .kind = FieldKind::Reals,
     .when = FieldWhen::Asked,
     .csvPlace = 10,
     .length = kGradientLength,
     .csvNames = [] { return FeatureSetNamed("gradient")->names(); },
     .get = [](const BatchRecord& r) -> FieldValue {
       if (r.gradient.empty()) return Missing{};
       return std::span<const float>(r.gradient);
     },
     .set =
         [](BatchRecord& r, const FieldValue& v) {
           const auto values = std::get<std::span<const float>>(v);
           r.gradient.assign(values.begin(), values.end());
         }},
};

constexpr auto kCsvFields = [] {
  std::array<const RecordField*, std::size(kFields)> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &kFields[i];
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->csvPlace < b->csvPlace; });
  return order;
}();

}  // namespace

std::span<const RecordField> RecordFields() { return kFields; }

std::span<const RecordField* const> CsvFields() { return kCsvFields; }

const RecordField* RecordFieldNamed(std::string_view name) {
  const auto* found = std::find_if(std::begin(kFields), std::end(kFields), [&](const auto& f) { return f.name == name; });
  return found == std::end(kFields) ? nullptr : found;
}

bool InCsv(const RecordField& field, AskedColumns asked) {
  return field.when != FieldWhen::Asked || asked == AskedColumns::With;
}

std::vector<std::string> CsvColumnNames(const RecordField& field) {
  if (field.csvNames) return field.csvNames();
  if (field.kind != FieldKind::Counts) return {std::string(field.name)};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < field.length; ++i) names.push_back(std::string(field.csvStem) + std::to_string(i));
  return names;
}

FieldValue ValueIn(const RecordField& field, const BatchRecord& record) {
  const bool measuredOnly = field.when == FieldWhen::Measured || field.when == FieldWhen::Asked;
  if ((measuredOnly && record.Failed()) || (field.when == FieldWhen::Failed && !record.Failed())) return Missing{};
  return field.get(record);
}

}  // namespace charcell
