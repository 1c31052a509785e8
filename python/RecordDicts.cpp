#include "python/RecordDicts.h"

#include <pybind11/numpy.h>

#include "batch/RecordFields.h"
#include "python/PythonErrors.h"

#include <string>
#include <vector>

namespace py = pybind11;

namespace charcell::python {
namespace {

py::str Key(const RecordField& field) { return {field.name.data(), field.name.size()}; }

py::object PythonValue(const RecordField& field, const FieldValue& value, bool fromFile) {
  if (const auto* number = std::get_if<long long>(&value)) return py::int_(*number);
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    if (field.kind != FieldKind::Path) return Text(std::string(*text));
    return fromFile ? PathText(std::string(*text)) : py::none();
  }
  if (const auto* numbers = std::get_if<std::span<const std::int32_t>>(&value))
    return py::array_t<std::int32_t>(static_cast<py::ssize_t>(numbers->size()), numbers->data());
  if (const auto* reals = std::get_if<std::span<const float>>(&value))
    return py::array_t<float>(static_cast<py::ssize_t>(reals->size()), reals->data());
  return py::none();
}

// A dict's value as the field's, held while the record takes it: text as
// os.fsencode gives its bytes back (a name that is not UTF-8 included).
class HeldValue {
 public:
  HeldValue(const RecordField& field, const py::handle& value) {
    if (value.is_none()) {
      held_ = nullptr;
    } else if (field.kind == FieldKind::Path || field.kind == FieldKind::Text) {
      text_ = py::module_::import("os").attr("fsencode")(value).cast<std::string>();
      held_ = std::string_view(text_);
    } else if (field.kind == FieldKind::Number) {
      held_ = value.cast<long long>();
    } else if (field.kind == FieldKind::Reals) {
      for (const auto number : py::list(py::reinterpret_borrow<py::object>(value))) reals_.push_back(number.cast<float>());
      if (reals_.size() != field.length) throw py::value_error(std::string(field.name) + " has the wrong length");
      held_ = std::span<const float>(reals_);
    } else {
      for (const auto number : py::list(py::reinterpret_borrow<py::object>(value)))
        numbers_.push_back(number.cast<std::int32_t>());
      if (field.kind == FieldKind::Counts && numbers_.size() != field.length)
        throw py::value_error(std::string(field.name) + " has the wrong length");
      held_ = std::span<const std::int32_t>(numbers_);
    }
  }
  const FieldValue& operator*() const { return held_; }

 private:
  FieldValue held_;
  std::string text_;
  std::vector<std::int32_t> numbers_;
  std::vector<float> reals_;
};

}  // namespace

py::dict DictOf(const BatchRecord& record, bool fromFile) {
  py::dict out;
  for (const RecordField& field : RecordFields()) {
    const FieldValue value = ValueIn(field, record);
    if (!std::holds_alternative<Missing>(value)) out[Key(field)] = PythonValue(field, value, fromFile);
  }
  return out;
}

BatchRecord RecordOf(const py::dict& record) {
  const auto has = [&](const RecordField& field) { return record.contains(Key(field)); };
  bool failed = false;
  for (const RecordField& field : RecordFields()) failed = failed || (field.when == FieldWhen::Failed && has(field));
  BatchRecord out;
  for (const RecordField& field : RecordFields()) {
    // A field the record must have is asked for, and a dict without it raises KeyError.
    const bool needed = field.when == FieldWhen::Always || (field.when == FieldWhen::Measured && !failed);
    if (!field.set || (!needed && (field.when == FieldWhen::Measured || !has(field)))) continue;
    field.set(out, *HeldValue(field, record[Key(field)]));
  }
  return out;
}

}  // namespace charcell::python
