// nds._nds, the compiled half of the Python package nds: the library's
// calculation and words for Python callers. The package's __init__.py
// re-exports everything here under the name nds.
//
// The functions and the result types are written against the C API, not
// bound by pybind11, because a caller sees their cost: calculate() takes
// about a microsecond, and pybind11's dispatcher, its keyword parsing and its
// wrappers around every nested attribute would cost several times that
// again. pybind11 gives the module and the exceptions of the argument checks.

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
// The member table of the result types (T_OBJECT_EX, READONLY).
#include <structmember.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace py = pybind11;

namespace {

// Created at import and kept for the life of the process: a module attribute
// holds a reference too, but a caller may delete that.
PyObject* amountErrorType = nullptr;
PyObject* decimalType = nullptr;
PyTypeObject* amountType = nullptr;
PyTypeObject* resultType = nullptr;
// Whether each type seen as an amount or a rate is a bool to NumPy: {type: bool}.
PyObject* boolLikeTypes = nullptr;
// (2**65 - 1) << 16319, the first int that the 80-bit extended reading
// refuses: halfway between the largest extended value, (2**64 - 1) << 16320,
// and the next power of two, where the rounding goes up to that power.
PyObject* extendedLimit = nullptr;

// --- The result types ---------------------------------------------------------
//
// Immutable values with slots: the texts are made into str objects once, when
// the result is built, so that reading an attribute is a pointer copy. Neither
// can hold a reference cycle (their constructors take only str, int and
// Amount), so neither takes part in the garbage collector.

struct AmountObject {
    PyObject ob_base;  // PyObject_HEAD, spelt out
    PyObject* number;
    PyObject* words;
    long long rubles;
    long long kopecks;
};

struct ResultObject {
    PyObject ob_base;
    PyObject* gross;
    PyObject* net;
    PyObject* vat;
};

constexpr Py_ssize_t Offset(std::size_t offset) {
    return static_cast<Py_ssize_t>(offset);
}

// Steals the two texts; on failure releases them and returns null.
PyObject* NewAmount(PyTypeObject* type, PyObject* number, PyObject* words, long long rubles,
                    long long kopecks) {
    // The types are final: type is Amount itself. Allocated last: the
    // object's fields are not set before, so it cannot be released there.
    auto* self = number != nullptr && words != nullptr ? PyObject_New(AmountObject, type) : nullptr;
    if (self == nullptr) {
        Py_XDECREF(number);
        Py_XDECREF(words);
        return nullptr;
    }
    self->number = number;
    self->words = words;
    self->rubles = rubles;
    self->kopecks = kopecks;
    return reinterpret_cast<PyObject*>(self);
}

// Steals the three amounts, as NewAmount its texts.
PyObject* NewResult(PyTypeObject* type, PyObject* gross, PyObject* net, PyObject* vat) {
    auto* self = gross != nullptr && net != nullptr && vat != nullptr
                     ? PyObject_New(ResultObject, type)
                     : nullptr;
    if (self == nullptr) {
        Py_XDECREF(gross);
        Py_XDECREF(net);
        Py_XDECREF(vat);
        return nullptr;
    }
    self->gross = gross;
    self->net = net;
    self->vat = vat;
    return reinterpret_cast<PyObject*>(self);
}

// The tp_dealloc of both: the type is a heap type, which each instance holds
// a reference to.
template <typename Object, PyObject* Object::*... Members>
void Dealloc(PyObject* object) {
    auto* self = reinterpret_cast<Object*>(object);
    (Py_XDECREF(self->*Members), ...);
    PyTypeObject* type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

// Amount(number, words, rubles, kopecks): what unpickling calls.
PyObject* AmountConstruct(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"number", "words", "rubles", "kopecks", nullptr};
    PyObject* number = nullptr;
    PyObject* words = nullptr;
    long long rubles = 0;
    long long kopecks = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "UULL:Amount", const_cast<char**>(keywords),
                                     &number, &words, &rubles, &kopecks)) {
        return nullptr;
    }
    // The rule of every amount that a calculation gives.
    if (kopecks < -99 || kopecks > 99 || (rubles > 0 && kopecks < 0) ||
        (rubles < 0 && kopecks > 0)) {
        PyErr_Format(
            PyExc_ValueError,
            "kopecks must lie from -99 to 99 with the sign of the rubles, not (%lld, %lld)", rubles,
            kopecks);
        return nullptr;
    }
    Py_INCREF(number);
    Py_INCREF(words);
    return NewAmount(type, number, words, rubles, kopecks);
}

PyObject* ResultConstruct(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"gross", "net", "vat", nullptr};
    PyObject* amounts[3] = {};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!O!O!:Result", const_cast<char**>(keywords),
                                     amountType, &amounts[0], amountType, &amounts[1], amountType,
                                     &amounts[2])) {
        return nullptr;
    }
    for (PyObject* amount : amounts) {
        Py_INCREF(amount);
    }
    return NewResult(type, amounts[0], amounts[1], amounts[2]);
}

PyObject* AmountReduce(PyObject* object, PyObject* /*unused*/) {
    auto* self = reinterpret_cast<AmountObject*>(object);
    return Py_BuildValue("O(OOLL)", Py_TYPE(object), self->number, self->words, self->rubles,
                         self->kopecks);
}

PyObject* ResultReduce(PyObject* object, PyObject* /*unused*/) {
    auto* self = reinterpret_cast<ResultObject*>(object);
    return Py_BuildValue("O(OOO)", Py_TYPE(object), self->gross, self->net, self->vat);
}

PyObject* AmountFields(PyObject* object) {
    auto* self = reinterpret_cast<AmountObject*>(object);
    return Py_BuildValue("(OOLL)", self->number, self->words, self->rubles, self->kopecks);
}

PyObject* ResultFields(PyObject* object) {
    auto* self = reinterpret_cast<ResultObject*>(object);
    return Py_BuildValue("(OOO)", self->gross, self->net, self->vat);
}

// Equal when every field is, as a tuple of them would be; hashed as that
// tuple, so equal values hash alike.
template <PyObject* (*Fields)(PyObject*)>
PyObject* Compare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a) != Py_TYPE(b)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    PyObject* left = Fields(a);
    PyObject* right = left != nullptr ? Fields(b) : nullptr;
    PyObject* outcome = right != nullptr ? PyObject_RichCompare(left, right, op) : nullptr;
    Py_XDECREF(left);
    Py_XDECREF(right);
    return outcome;
}

template <PyObject* (*Fields)(PyObject*)>
Py_hash_t Hash(PyObject* object) {
    PyObject* fields = Fields(object);
    if (fields == nullptr) {
        return -1;
    }
    const Py_hash_t hash = PyObject_Hash(fields);
    Py_DECREF(fields);
    return hash;
}

PyObject* AmountRepr(PyObject* object) {
    auto* self = reinterpret_cast<AmountObject*>(object);
    return PyUnicode_FromFormat("Amount(number=%R, words=%R, rubles=%lld, kopecks=%lld)",
                                self->number, self->words, self->rubles, self->kopecks);
}

PyObject* ResultRepr(PyObject* object) {
    auto* self = reinterpret_cast<ResultObject*>(object);
    return PyUnicode_FromFormat("Result(gross=%R, net=%R, vat=%R)", self->gross, self->net,
                                self->vat);
}

PyMethodDef amountMethods[] = {
    {"__reduce__", &AmountReduce, METH_NOARGS, "For pickle and copy."},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef resultMethods[] = {
    {"__reduce__", &ResultReduce, METH_NOARGS, "For pickle and copy."},
    {nullptr, nullptr, 0, nullptr},
};

PyMemberDef amountMembers[] = {
    {"number", T_OBJECT_EX, Offset(offsetof(AmountObject, number)), READONLY,
     "The figures: rubles, the separator, two kopeck digits (\"1180,00\")."},
    {"words", T_OBJECT_EX, Offset(offsetof(AmountObject, words)), READONLY,
     "The words line in the style of the calculation."},
    {"rubles", T_LONGLONG, Offset(offsetof(AmountObject, rubles)), READONLY,
     "Whole rubles, truncated toward zero."},
    {"kopecks", T_LONGLONG, Offset(offsetof(AmountObject, kopecks)), READONLY,
     "Kopecks, -99 to 99."},
    {nullptr, 0, 0, 0, nullptr},
};

PyMemberDef resultMembers[] = {
    {"gross", T_OBJECT_EX, Offset(offsetof(ResultObject, gross)), READONLY,
     "The amount including VAT."},
    {"net", T_OBJECT_EX, Offset(offsetof(ResultObject, net)), READONLY, "The amount without VAT."},
    {"vat", T_OBJECT_EX, Offset(offsetof(ResultObject, vat)), READONLY, "The VAT."},
    {nullptr, 0, 0, 0, nullptr},
};

// Each docstring begins with the signature in the form that inspect reads.
constexpr const char* AmountDoc = R"(Amount(number, words, rubles, kopecks)
--

One amount of a result: its figures, its words and its value.

The kopecks carry the sign of the amount: -5,25 is rubles -5 and kopecks
-25. Amounts are immutable, compare and hash by their fields, and pickle.)";

constexpr const char* ResultDoc = R"(Result(gross, net, vat)
--

The three amounts of a sale, as calculate() returns them: each an Amount.
Results are immutable, compare and hash by their amounts, and pickle, so
that they can be copied and sent to other processes.)";

PyType_Slot amountSlots[] = {
    {Py_tp_doc, const_cast<char*>(AmountDoc)},
    {Py_tp_new, reinterpret_cast<void*>(&AmountConstruct)},
    {Py_tp_dealloc,
     reinterpret_cast<void*>(&Dealloc<AmountObject, &AmountObject::number, &AmountObject::words>)},
    {Py_tp_repr, reinterpret_cast<void*>(&AmountRepr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&Compare<&AmountFields>)},
    {Py_tp_hash, reinterpret_cast<void*>(&Hash<&AmountFields>)},
    {Py_tp_methods, amountMethods},
    {Py_tp_members, amountMembers},
    {0, nullptr},
};

PyType_Slot resultSlots[] = {
    {Py_tp_doc, const_cast<char*>(ResultDoc)},
    {Py_tp_new, reinterpret_cast<void*>(&ResultConstruct)},
    {Py_tp_dealloc,
     reinterpret_cast<void*>(
         &Dealloc<ResultObject, &ResultObject::gross, &ResultObject::net, &ResultObject::vat>)},
    {Py_tp_repr, reinterpret_cast<void*>(&ResultRepr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&Compare<&ResultFields>)},
    {Py_tp_hash, reinterpret_cast<void*>(&Hash<&ResultFields>)},
    {Py_tp_methods, resultMethods},
    {Py_tp_members, resultMembers},
    {0, nullptr},
};

// "nds.Amount": the module part makes __module__ "nds", where pickle finds
// the type again. Final and immutable, as the stub says.
PyType_Spec amountSpec = {"nds.Amount", sizeof(AmountObject), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, amountSlots};
PyType_Spec resultSpec = {"nds.Result", sizeof(ResultObject), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, resultSlots};

PyObject* Text(std::string_view text) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
}

PyObject* AmountOf(const nds::AmountTexts& texts) {
    return NewAmount(amountType, Text(texts.number), Text(texts.words), texts.value.Rubles,
                     texts.value.Kopecks);
}

// --- Arguments ----------------------------------------------------------------

// Sets AmountError as the current exception, without a C++ exception.
void SetAmountError(nds::Error error) {
    const std::string_view message = nds::Message(error);
    PyObject* text =
        PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
    const std::string_view name = nds::ErrorName(error);
    PyObject* kind = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
    PyObject* exception = text != nullptr && kind != nullptr
                              ? PyObject_CallFunctionObjArgs(amountErrorType, text, kind, nullptr)
                              : nullptr;
    Py_XDECREF(text);
    Py_XDECREF(kind);
    if (exception != nullptr) {
        PyErr_SetObject(amountErrorType, exception);
        Py_DECREF(exception);
    }
}

std::string TypeName(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__qualname__"));
}

std::string Repr(py::handle value) {
    return py::repr(value);
}

// The UTF-8 text of a str argument; the view lives as long as the object.
std::string_view StrArgument(py::handle value, const char* name) {
    if (!PyUnicode_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be a str, not " + TypeName(value));
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (data == nullptr) {
        throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size)};
}

// True for a bool, and for an object of a type that NumPy takes for a
// boolean (numpy.bool_ and every boolean scalar type registered with NumPy).
// Those are no int subclass, yet they have __index__, so that True would be
// an amount of one ruble or a rate of 1 %. NumPy is only asked once it is
// loaded, since none of its types exists before, and once per type.
bool IsBoolLike(PyObject* value) {
    if (PyBool_Check(value)) {
        return true;
    }
    if (PyLong_CheckExact(value)) {
        return false;
    }
    auto* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
    if (PyObject* known = PyDict_GetItemWithError(boolLikeTypes, type)) {
        return known == Py_True;
    }
    if (PyErr_Occurred()) {
        throw py::error_already_set();
    }
    bool boolLike = false;
    PyObject* numpy = PyImport_GetModule(py::str("numpy").ptr());
    if (numpy != nullptr) {
        // numpy.dtype(type) is the object dtype, kind "O", for a type that
        // NumPy does not know; and a type it cannot take is no bool either.
        PyObject* dtype = PyObject_CallMethod(numpy, "dtype", "O", type);
        PyObject* kind = dtype != nullptr ? PyObject_GetAttrString(dtype, "kind") : nullptr;
        boolLike = kind != nullptr && PyUnicode_Check(kind) &&
                   PyUnicode_CompareWithASCIIString(kind, "b") == 0;
        Py_XDECREF(kind);
        Py_XDECREF(dtype);
        Py_DECREF(numpy);
    }
    PyErr_Clear();
    if (PyDict_SetItem(boolLikeTypes, type, boolLike ? Py_True : Py_False) != 0) {
        throw py::error_already_set();
    }
    return boolLike;
}

// An int argument, or anything with __index__; never a bool nor a bool-like,
// which are ints to Python but always a mistake here.
py::int_ IntArgument(py::handle value, const char* name) {
    if (!PyIndex_Check(value.ptr()) || IsBoolLike(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an int, not " + TypeName(value));
    }
    PyObject* number = PyNumber_Index(value.ptr());
    if (number == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::int_>(number);
}

std::int64_t Int64Argument(py::handle value, const char* name) {
    const py::int_ number = IntArgument(value, name);
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow != 0) {
        throw py::value_error(std::string(name) + " must lie from -2**63 to 2**63 - 1, not " +
                              Repr(number));
    }
    if (result == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    return result;
}

// Each option's argument is a null handle when the caller left it out, and
// the option keeps its default. The words options are read by the library's
// table, as nds, nds-calc and SQL read them, and a refused word is answered
// with the table's list of them.
void WordArgument(py::handle value, std::string_view name, nds::Options& options,
                  const char* orNone = "") {
    if (!value) {
        return;
    }
    const nds::WordOption& option = *nds::FindWordOption(name);
    const std::string label(name);
    if (!option.read(StrArgument(value, label.c_str()), options)) {
        throw py::value_error(label + ": " + Repr(value) +
                              " is not one of: " + std::string(option.words) + orNone);
    }
}

int RateArgument(py::handle value) {
    if (!value) {
        return nds::StandardVatRate;
    }
    const py::int_ rate = IntArgument(value, "rate");
    int overflow = 0;
    const long long percent = PyLong_AsLongLongAndOverflow(rate.ptr(), &overflow);
    // In range of an int before the conversion; the library says which ints
    // are rates.
    if (overflow != 0 || percent < std::numeric_limits<int>::min() ||
        percent > std::numeric_limits<int>::max() || !nds::IsValidRate(static_cast<int>(percent))) {
        throw py::value_error("rate: " + std::string(nds::RateRule()) + ", not " + Repr(value));
    }
    return static_cast<int>(percent);
}

// None is the default by rate, as "auto" is.
void RoundingArgument(py::handle value, nds::Options& options) {
    if (value && !value.is_none()) {
        WordArgument(value, "rounding", options, " (or None)");
    }
}

// The gender is no option of the calculation: it is of what number_in_words
// counts.
nds::Gender GenderArgument(py::handle value) {
    if (!value) {
        return nds::Gender::Masculine;
    }
    const std::string_view text = StrArgument(value, "gender");
    if (const std::optional<nds::Gender> gender = nds::ParseGender(text)) {
        return *gender;
    }
    throw py::value_error("gender: " + Repr(value) +
                          " is not one of: " + std::string(nds::GenderWords()));
}

char SeparatorArgument(py::handle value) {
    if (!value) {
        return ',';
    }
    const std::string_view text = StrArgument(value, "separator");
    // One byte of UTF-8 is one ASCII character.
    if (text.size() != 1 || !nds::IsValidDecimalSeparator(text[0])) {
        throw py::value_error("separator: " + std::string(nds::SeparatorRule()) + ", not " +
                              Repr(value));
    }
    return text[0];
}

// The exact text of a Decimal, as Decimal.__str__ writes it ("1180",
// "1.18E+3", "1E-5000", "NaN"): what a caller who typed the value would have
// passed, and it is read as that text is, in every rounding and whatever its
// exponent. Its length is that of the digits, never that of the exponent. A
// subclass's own __str__ is not asked.
std::string DecimalText(py::handle decimal) {
    PyObject* text = reinterpret_cast<PyTypeObject*>(decimalType)->tp_str(decimal.ptr());
    if (text == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(text);
}

// The text of an int, or a shorter one that the library answers alike.
// Writing an int in decimal costs time quadratic in its length (seconds for
// a million digits: why Python limits str() of an int to 4300 digits), and
// every int of 2**63 rubles or more fails anyway. So only an int of up to
// 1100 bits, past the range of a double (1024 bits), is written out: its
// failure depends on where it lies against the limits of a double, and
// writing it costs microseconds. Any longer one lies between a double's
// range and the extended range, and fails as 10**1000 does, or beyond
// the extended range, and fails as 10**5000 does.
void IntText(const py::int_& number, std::string& text) {
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow == 0) {
        if (value == -1 && PyErr_Occurred()) {
            throw py::error_already_set();
        }
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.assign(digits, static_cast<std::size_t>(end - digits));
        return;
    }
    constexpr long long WrittenBits = 1100;
    const auto bits = number.attr("bit_length")().cast<long long>();
    if (bits <= WrittenBits) {
        // At most 332 digits, within any limit that sys.set_int_max_str_digits
        // allows (640 at the least).
        text = py::str(static_cast<py::handle>(number)).cast<std::string>();
        return;
    }
    const char* sign = overflow < 0 ? "-" : "";
    PyObject* magnitude = PyNumber_Absolute(number.ptr());
    const int beyond =
        magnitude != nullptr ? PyObject_RichCompareBool(magnitude, extendedLimit, Py_GE) : -1;
    Py_XDECREF(magnitude);
    if (beyond < 0) {
        throw py::error_already_set();
    }
    text = std::string(sign) + (beyond != 0 ? "1e5000" : "1e1000");
}

// The amount's text, into converted when it is no str; false with
// AmountError set for a str that is no text.
bool AmountText(py::handle amount, std::string& converted, std::string_view& text) {
    PyObject* object = amount.ptr();
    if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(object, &size);
        if (data == nullptr) {
            // A lone surrogate has no UTF-8 form, and is no number either.
            PyErr_Clear();
            SetAmountError(nds::Error::BadFormat);
            return false;
        }
        text = {data, static_cast<std::size_t>(size)};
        return true;
    }
    if (PyFloat_Check(object)) {
        throw py::type_error(
            "the amount must not be a float: a binary float has already lost its kopecks "
            "(2.675 is 2.67499999...); pass a str or a decimal.Decimal");
    }
    const int decimal = PyObject_IsInstance(object, decimalType);
    if (decimal < 0) {
        throw py::error_already_set();
    }
    if (decimal == 1) {
        converted = DecimalText(amount);
    } else if (PyIndex_Check(object) && !IsBoolLike(object)) {
        IntText(IntArgument(amount, "amount"), converted);
    } else {
        throw py::type_error("the amount must be a str, an int or a decimal.Decimal, not " +
                             TypeName(amount));
    }
    text = converted;
    return true;
}

// --- Calls ----------------------------------------------------------------------

// The parameters of a function called with the fast-call convention: the
// first `positional` may come by position, the rest only by keyword. Names
// are interned at import, and so are the keywords that the compiler puts in
// a call, so a name is found by its pointer before it is compared.
struct Parameters {
    const char* function;
    PyObject* const* names;
    Py_ssize_t count;
    Py_ssize_t positional;
    Py_ssize_t required;
    // Why a positional argument too many is refused, as a usage example.
    const char* keywordHint;
};

// Fills values (count entries, null for each one left out); false with
// TypeError set for arguments that do not fit, worded as Python words them.
bool ParseArguments(const Parameters& p, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** values) {
    if (nargs > p.positional) {
        PyErr_Format(PyExc_TypeError, "%s() takes %s%zd positional argument%s but %zd %s given%s",
                     p.function, p.required == p.positional ? "" : "at most ", p.positional,
                     p.positional == 1 ? "" : "s", nargs, nargs == 1 ? "was" : "were",
                     p.keywordHint);
        return false;
    }
    for (Py_ssize_t i = 0; i < p.count; ++i) {
        values[i] = i < nargs ? args[i] : nullptr;
    }
    const Py_ssize_t keywords = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        PyObject* name = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t found = -1;
        for (Py_ssize_t i = 0; i < p.count && found < 0; ++i) {
            if (name == p.names[i]) {
                found = i;
            }
        }
        for (Py_ssize_t i = 0; i < p.count && found < 0; ++i) {
            if (PyUnicode_Compare(name, p.names[i]) == 0) {
                found = i;
            }
        }
        if (found < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%S'",
                         p.function, name);
            return false;
        }
        if (values[found] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%S'", p.function,
                         name);
            return false;
        }
        values[found] = args[nargs + k];
    }
    for (Py_ssize_t i = 0; i < p.required; ++i) {
        if (values[i] == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%S'", p.function,
                         p.names[i]);
            return false;
        }
    }
    return true;
}

PyObject* calculateNames[9];
PyObject* amountInWordsNames[7];
PyObject* numberInWordsNames[3];

// Runs a function's body, turning the C++ exceptions of the argument checks
// into Python's; null with the exception set on failure.
template <typename Body>
PyObject* Guarded(Body body) {
    try {
        return body();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return nullptr;
}

// Reused from call to call, so that its strings keep their capacity: the
// GIL is held from the calculation to the last read of its texts, and
// nothing in between runs Python code.
nds::Result lastResult;

// A bad amount is common, and is answered with AmountError set and returned
// without a C++ exception, whose unwinding would cost several times the
// whole calculation; C++ exceptions remain for the programmer's mistakes (a
// bad option or type).
PyObject* CalculateFunction(PyObject* /*self*/, PyObject* const* args, Py_ssize_t nargs,
                            PyObject* kwnames) {
    static const Parameters parameters = {
        "calculate",
        calculateNames,
        9,
        1,
        1,
        "; the options are keyword arguments: calculate(amount, direction='net', rate=20)"};
    PyObject* values[9];
    if (!ParseArguments(parameters, args, nargs, kwnames, values)) {
        return nullptr;
    }
    return Guarded([&values]() -> PyObject* {
        // The options first: they are the programmer's, and a wrong one is
        // reported whatever the amount.
        nds::Options options;
        WordArgument(values[1], "direction", options);
        options.rate = RateArgument(values[2]);
        RoundingArgument(values[3], options);
        WordArgument(values[4], "style", options);
        options.decimalSeparator = SeparatorArgument(values[5]);
        WordArgument(values[6], "currency", options);
        WordArgument(values[7], "case", options);
        WordArgument(values[8], "fraction", options);

        std::string converted;
        std::string_view text;
        if (!AmountText(values[0], converted, text)) {
            return nullptr;
        }
        // The GIL stays held: the calculation takes about a microsecond, less
        // than a hand-over of the GIL to another thread and back, and a busy
        // thread would keep it for up to the switch interval (5 ms) each time.
        nds::Calculate(text, options, lastResult);
        if (!lastResult.ok()) {
            SetAmountError(lastResult.error);
            return nullptr;
        }
        return NewResult(resultType, AmountOf(lastResult.gross), AmountOf(lastResult.net),
                         AmountOf(lastResult.vat));
    });
}

PyObject* AmountInWordsFunction(PyObject* /*self*/, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
    static const Parameters parameters = {
        "amount_in_words",
        amountInWordsNames,
        7,
        2,
        1,
        "; the options are keyword arguments: amount_in_words(1180, 0, style='contract')"};
    PyObject* values[7];
    if (!ParseArguments(parameters, args, nargs, kwnames, values)) {
        return nullptr;
    }
    return Guarded([&values]() -> PyObject* {
        nds::MoneyAmount amount;
        amount.Rubles = Int64Argument(values[0], "rubles");
        amount.Kopecks = values[1] != nullptr ? Int64Argument(values[1], "kopecks") : 0;
        nds::Options options;
        WordArgument(values[2], "style", options);
        options.decimalSeparator = SeparatorArgument(values[3]);
        WordArgument(values[4], "currency", options);
        WordArgument(values[5], "case", options);
        WordArgument(values[6], "fraction", options);
        if (amount.Kopecks < -99 || amount.Kopecks > 99) {
            throw py::value_error("kopecks must lie from -99 to 99, not " +
                                  std::to_string(amount.Kopecks));
        }
        // -5.25 is (-5, -25): the words take the sign from either part, so
        // (5, -25) would read as -5.25 and (-5, 25) is ambiguous.
        if ((amount.Rubles > 0 && amount.Kopecks < 0) ||
            (amount.Rubles < 0 && amount.Kopecks > 0)) {
            throw py::value_error(
                "kopecks must have the sign of the rubles: -5.25 is (-5, -25), not (" +
                std::to_string(amount.Rubles) + ", " + std::to_string(amount.Kopecks) + ")");
        }
        return Text(nds::AmountInWords(amount, options));
    });
}

PyObject* NumberInWordsFunction(PyObject* /*self*/, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
    static const Parameters parameters = {
        "number_in_words",
        numberInWordsNames,
        3,
        1,
        1,
        "; case and gender are keyword arguments: number_in_words(10, case='genitive')"};
    PyObject* values[3];
    if (!ParseArguments(parameters, args, nargs, kwnames, values)) {
        return nullptr;
    }
    return Guarded([&values]() -> PyObject* {
        const std::int64_t n = Int64Argument(values[0], "n");
        nds::Options options;
        WordArgument(values[1], "case", options);
        return Text(nds::NumberInWords(n, options.grammaticalCase, GenderArgument(values[2])));
    });
}

// Defined in Python for a constructor with the kind and for pickling, which
// would otherwise lose the kind.
constexpr const char* AmountErrorSource = R"(
class AmountError(ValueError):
    """A text, int or Decimal that gives no amount.

    str(e) is the calculator's message ("Введите число!", ...) and e.kind
    says which failure it is:

    - "empty": nothing but spaces
    - "bad_format": not a number
    - "invalid_op": an amount of 2**63 rubles or more, entered or derived
    - "overflow": a number beyond the range of a double (about 1.8e308)
    """

    def __init__(self, message, kind):
        super().__init__(message)
        self.kind = kind

    def __reduce__(self):
        return (type(self), (str(self), self.kind))
)";

// Fills names with the interned texts, one each.
template <std::size_t N>
void InternNames(PyObject* (&names)[N], const char* const (&texts)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = PyUnicode_InternFromString(texts[i]);
        if (names[i] == nullptr) {
            throw py::error_already_set();
        }
    }
}

PyTypeObject* NewType(PyType_Spec& layout) {
    PyObject* type = PyType_FromSpec(&layout);
    if (type == nullptr) {
        throw py::error_already_set();
    }
    return reinterpret_cast<PyTypeObject*>(type);
}

PyCFunction Fast(PyObject* (*function)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// Static: each function object keeps a pointer to its entry for the life of
// the process. Each docstring begins with the signature in the form that
// inspect and help() read.
PyMethodDef functionDefs[] = {
    {"calculate", Fast(&CalculateFunction), METH_FASTCALL | METH_KEYWORDS,
     R"(calculate(amount, *, direction='gross', rate=18, rounding=None, style='plain', separator=',', currency='RUB', case='nominative', fraction='digits')
--

Calculates the gross amount, the net amount and the VAT of a sale.

amount is a str as a person types it ("1 180,50": spaces are ignored,
the no-break, narrow no-break and thin ones too; "." and "," both
separate the kopecks), an int, or a decimal.Decimal, which is read as
its exact text (str(amount)) would be. A float raises
TypeError: it has already lost its kopecks; so do a bool and NumPy's
bools.

direction: "gross" when the amount includes VAT, "net" when it does not.
rate: the VAT rate, a whole number from 0 to 100.
rounding: "auto" or None for the default by rate ("calculator" at 18 %,
    "half-up" at any other rate), "calculator" for the arithmetic of the
    calculator window, or "half-up" for exact decimal rounding, halves away
    from zero, which always keeps gross = net + VAT.
style: the words lines, "plain" ("одна тысяча рублей 00 копеек"),
    "capital" ("Одна тысяча ...") or "contract"
    ("1 000,00 (Одна тысяча) рублей 00 копеек", a no-break space
    between the groups of digits).
separator: the decimal separator of the figures, one ASCII character.
currency: the words lines' currency by its ISO 4217 code, "RUB" (also
    "RUR"), "USD", "EUR", "CNY", "BYN", "KZT", "UAH", "GBP", "CHF", "TRY",
    "INR", "AMD" or "AED".
case: the words lines' grammatical case, every word declining:
    "nominative", "genitive", "dative", "accusative", "instrumental" or
    "prepositional", or the same in Russian ("родительный", ...).
fraction: the kopecks as "digits" ("05 копеек") or "words" ("пять
    копеек").
The words of the options are matched ignoring case and the spaces around
them.

Returns a Result with the attributes gross, net and vat, each an Amount.
Raises AmountError (a ValueError) for an amount that is no amount, and
ValueError or TypeError for a bad option.)"},
    {"amount_in_words", Fast(&AmountInWordsFunction), METH_FASTCALL | METH_KEYWORDS,
     R"(amount_in_words(rubles, kopecks=0, *, style='plain', separator=',', currency='RUB', case='nominative', fraction='digits')
--

Returns the words line of an amount of rubles and kopecks.

    amount_in_words(1180, 0, style="capital")
    -> "Одна тысяча сто восемьдесят рублей 00 копеек"

kopecks lie from -99 to 99 and carry the sign of the amount: -5,25 is
amount_in_words(-5, -25), and -0,25 is amount_in_words(0, -25); mixed
signs raise ValueError. style is "plain", "capital" or "contract", given
by keyword; the separator shows only in the figures of the contract style.
currency, case and fraction are those of calculate():

    amount_in_words(125801, 50, case="genitive")
    -> "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек")"},
    {"number_in_words", Fast(&NumberInWordsFunction), METH_FASTCALL | METH_KEYWORDS,
     R"(number_in_words(n, *, case='nominative', gender='masculine')
--

Returns the Russian cardinal words of an int from -2**63 to 2**63 - 1, by
default in the nominative masculine: number_in_words(21000) is "двадцать
одна тысяча", number_in_words(-2) is "минус два", number_in_words(0) is
"ноль". case is that of calculate(), gender "masculine", "feminine" or
"neuter", of what the number counts: number_in_words(10, case="genitive")
is the "десяти" of "10 (десяти) дней", number_in_words(21, case="genitive",
gender="feminine") is "двадцати одной".)"},
};

}  // namespace

PYBIND11_MODULE(_nds, m) {
    m.doc() = "The compiled half of the package nds; import nds instead.";
    m.attr("__version__") = NDS_VERSION;

    decimalType = py::object(py::module_::import("decimal").attr("Decimal")).release().ptr();
    boolLikeTypes = py::dict().release().ptr();
    extendedLimit = py::eval("(2 ** 65 - 1) << 16319").release().ptr();

    py::dict scope;
    scope["__name__"] = "nds";
    py::exec(AmountErrorSource, scope);
    py::object amountError = scope["AmountError"];
    amountErrorType = amountError.inc_ref().ptr();
    m.attr("AmountError") = amountError;

    amountType = NewType(amountSpec);
    resultType = NewType(resultSpec);
    m.add_object("Amount",
                 py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(amountType)));
    m.add_object("Result",
                 py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(resultType)));

    InternNames(calculateNames, {"amount", "direction", "rate", "rounding", "style", "separator",
                                 "currency", "case", "fraction"});
    InternNames(amountInWordsNames,
                {"rubles", "kopecks", "style", "separator", "currency", "case", "fraction"});
    InternNames(numberInWordsNames, {"n", "case", "gender"});
    for (PyMethodDef& def : functionDefs) {
        PyObject* function = PyCFunction_NewEx(&def, nullptr, py::str("nds").ptr());
        if (function == nullptr) {
            throw py::error_already_set();
        }
        m.add_object(def.ml_name, py::reinterpret_steal<py::object>(function));
    }
}
