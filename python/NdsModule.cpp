// nds._nds, the compiled half of the Python package nds: the library's
// calculation and words for Python callers. The package's __init__.py
// re-exports everything here under the name nds.

#include <pybind11/eval.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace py = pybind11;

namespace {

// One amount of a result, as Python sees it: the texts and the amount in
// whole rubles and kopecks (the kopecks carry the sign of the amount).
struct Amount {
    std::string number;
    std::string words;
    std::int64_t rubles = 0;
    std::int64_t kopecks = 0;

    friend bool operator==(const Amount&, const Amount&) = default;
};

struct Calculation {
    Amount gross, net, vat;

    friend bool operator==(const Calculation&, const Calculation&) = default;
};

// Both created at import and kept for the life of the process: a module
// attribute holds a reference too, but a caller may delete that.
PyObject* amountErrorType = nullptr;
PyObject* decimalType = nullptr;

const char* KindOf(nds::Error error) {
    switch (error) {
        case nds::Error::Empty:
            return "empty";
        case nds::Error::BadFormat:
            return "bad_format";
        case nds::Error::InvalidOp:
            return "invalid_op";
        case nds::Error::Overflow:
            return "overflow";
        case nds::Error::None:
            break;
    }
    return "bad_format";
}

// Sets AmountError as the current exception, without a C++ exception.
void SetAmountError(nds::Error error) {
    const std::string_view message = nds::Message(error);
    PyObject* text =
        PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
    PyObject* kind = PyUnicode_FromString(KindOf(error));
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

// An int argument, or anything with __index__; never a bool, which is an int
// to Python but always a mistake here.
py::int_ IntArgument(py::handle value, const char* name) {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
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

// Each option's argument is a null handle when the caller left it out. The
// words are the library's, as nds, nds-calc and SQL read them, and a refused
// one is answered with the library's list of them.

template <typename Enum>
Enum WordArgument(py::handle value, const char* name,
                  std::optional<Enum> (*parse)(std::string_view), std::string_view words,
                  const char* orNone = "") {
    const std::string_view text = StrArgument(value, name);
    if (const std::optional<Enum> word = parse(text)) {
        return *word;
    }
    throw py::value_error(std::string(name) + ": " + Repr(value) +
                          " is not one of: " + std::string(words) + orNone);
}

nds::Direction DirectionArgument(py::handle value) {
    if (!value) {
        return nds::Direction::FromGross;
    }
    return WordArgument(value, "direction", &nds::ParseDirection, nds::DirectionWords());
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
nds::Rounding RoundingArgument(py::handle value) {
    if (!value || value.is_none()) {
        return nds::Rounding::Auto;
    }
    return WordArgument(value, "rounding", &nds::ParseRounding, nds::RoundingWords(), " (or None)");
}

nds::Style StyleArgument(py::handle value) {
    if (!value) {
        return nds::Style::Plain;
    }
    return WordArgument(value, "style", &nds::ParseStyle, nds::StyleWords());
}

char SeparatorArgument(py::handle value) {
    if (!value) {
        return ',';
    }
    const std::string_view text = StrArgument(value, "separator");
    // One byte of UTF-8 is one ASCII character.
    if (text.size() != 1 || !nds::IsValidDecimalSeparator(text[0])) {
        throw py::value_error(
            "separator must be one printable ASCII character other than a digit, a space, "
            "'+', '-', 'e' or 'E', not " +
            Repr(value));
    }
    return text[0];
}

// The exact decimal text of a Decimal, in positional notation ("1180",
// "0.0000001"), which the library reads in every rounding. A Decimal's
// exponent may be as large as 10**18, though, and the positional text of
// Decimal("1E+999999999") would be a gigabyte of zeros; beyond a few thousand
// digits from the point the text stands in for the number instead, one the
// library answers alike: from about 4934 digits every integer part fails the
// same way, and a value below 10**-6000 is 0 kopecks in every rounding. NaN
// and Infinity are no amounts, and their text ("NaN", "-Infinity") fails as
// any other non-number does.
std::string DecimalText(py::handle decimal) {
    constexpr long long FarDigits = 6000;
    if (!decimal.attr("is_finite")().cast<bool>()) {
        return py::str(decimal);
    }
    if (!decimal.attr("is_zero")().cast<bool>()) {
        const auto adjusted = decimal.attr("adjusted")().cast<long long>();
        const char* sign = decimal.attr("is_signed")().cast<bool>() ? "-" : "";
        if (adjusted > FarDigits) {
            return sign + ("1" + std::string(FarDigits, '0'));
        }
        if (adjusted < -FarDigits) {
            return sign + std::string("0");
        }
    }
    return py::str(py::module_::import("builtins").attr("format")(decimal, "f"));
}

// The text of an int. Python refuses to write an int of more than
// sys.get_int_max_str_digits() digits in decimal (4300 by default); a
// Decimal of the same value writes any length.
std::string IntText(const py::int_& number) {
    PyObject* text = PyObject_Str(number.ptr());
    if (text != nullptr) {
        return py::reinterpret_steal<py::str>(text);
    }
    if (!PyErr_ExceptionMatches(PyExc_ValueError)) {
        throw py::error_already_set();
    }
    PyErr_Clear();
    return DecimalText(py::reinterpret_borrow<py::object>(decimalType)(number));
}

Amount ToAmount(nds::AmountTexts& texts) {
    return Amount{std::move(texts.number), std::move(texts.words), texts.value.Rubles,
                  texts.value.Kopecks};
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
    if (PyObject_IsInstance(object, decimalType) == 1) {
        converted = DecimalText(amount);
    } else if (!PyBool_Check(object) && PyIndex_Check(object)) {
        converted = IntText(IntArgument(amount, "amount"));
    } else {
        throw py::type_error("the amount must be a str, an int or a decimal.Decimal, not " +
                             TypeName(amount));
    }
    text = converted;
    return true;
}

// calculate() is written against the C API rather than bound by pybind11:
// bad amounts are common, and pybind11 reports an error only by a C++
// exception, whose unwinding through its dispatcher costs several times the
// whole calculation. Here an AmountError is set and returned without one;
// C++ exceptions remain for the programmer's mistakes (a bad option or type).
PyObject* CalculateFunction(PyObject* /*self*/, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"amount", "direction", "rate", "rounding",
                                     "style",  "separator", nullptr};
    PyObject* amount = nullptr;
    PyObject* direction = nullptr;
    PyObject* rate = nullptr;
    PyObject* rounding = nullptr;
    PyObject* style = nullptr;
    PyObject* separator = nullptr;
    // "$": the options are keywords only.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$OOOOO:calculate",
                                     const_cast<char**>(keywords), &amount, &direction, &rate,
                                     &rounding, &style, &separator)) {
        return nullptr;
    }
    try {
        // The options first: they are the programmer's, and a wrong one is
        // reported whatever the amount.
        nds::Options options;
        options.direction = DirectionArgument(direction);
        options.rate = RateArgument(rate);
        options.rounding = RoundingArgument(rounding);
        options.style = StyleArgument(style);
        options.decimalSeparator = SeparatorArgument(separator);

        std::string converted;
        std::string_view text;
        if (!AmountText(amount, converted, text)) {
            return nullptr;
        }
        // The GIL stays held: the calculation takes about a microsecond, less
        // than a hand-over of the GIL to another thread and back, and a busy
        // thread would keep it for up to the switch interval (5 ms) each time.
        nds::Result result;
        nds::Calculate(text, options, result);
        if (!result.ok()) {
            SetAmountError(result.error);
            return nullptr;
        }
        return py::cast(
                   Calculation{ToAmount(result.gross), ToAmount(result.net), ToAmount(result.vat)})
            .release()
            .ptr();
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

std::string NumberInWords(py::handle n) {
    std::string words = nds::NumberInWords(Int64Argument(n, "n"));
    // Every word comes with its space, for the library's own joining.
    if (!words.empty() && words.back() == ' ') {
        words.pop_back();
    }
    return words;
}

std::string AmountInWords(py::handle rubles, py::handle kopecks, py::handle style,
                          py::handle separator) {
    nds::MoneyAmount amount;
    amount.Rubles = Int64Argument(rubles, "rubles");
    amount.Kopecks = Int64Argument(kopecks, "kopecks");
    const nds::Style lineStyle = StyleArgument(style);
    const char decimalSeparator = SeparatorArgument(separator);
    if (amount.Kopecks < -99 || amount.Kopecks > 99) {
        throw py::value_error("kopecks must lie from -99 to 99, not " + Repr(kopecks));
    }
    // -5.25 is (-5, -25): the words take the sign from either part, so
    // (5, -25) would read as -5.25 and (-5, 25) is ambiguous.
    if ((amount.Rubles > 0 && amount.Kopecks < 0) || (amount.Rubles < 0 && amount.Kopecks > 0)) {
        throw py::value_error(
            "kopecks must have the sign of the rubles: -5.25 is (-5, -25), not (" + Repr(rubles) +
            ", " + Repr(kopecks) + ")");
    }
    return nds::AmountInWords(amount, lineStyle, decimalSeparator);
}

py::str AmountRepr(const Amount& amount) {
    return py::str("Amount(number={!r}, words={!r}, rubles={!r}, kopecks={!r})")
        .format(amount.number, amount.words, amount.rubles, amount.kopecks);
}

py::str CalculationRepr(const Calculation& calculation) {
    return py::str("Result(gross={}, net={}, vat={})")
        .format(AmountRepr(calculation.gross), AmountRepr(calculation.net),
                AmountRepr(calculation.vat));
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

}  // namespace

PYBIND11_MODULE(_nds, m) {
    // Each docstring begins with the signature in the form that inspect and
    // help() read, which names the parameters as they are called.
    py::options options;
    options.disable_function_signatures();

    m.doc() = "The compiled half of the package nds; import nds instead.";
    m.attr("__version__") = NDS_VERSION;

    decimalType = py::object(py::module_::import("decimal").attr("Decimal")).release().ptr();

    py::dict scope;
    scope["__name__"] = "nds";
    py::exec(AmountErrorSource, scope);
    py::object amountError = scope["AmountError"];
    amountErrorType = amountError.inc_ref().ptr();
    m.attr("AmountError") = amountError;

    py::class_<Amount>(m, "Amount",
                       "One amount of a result: its figures, its words and its value.\n\n"
                       "The kopecks carry the sign of the amount: -5,25 is rubles -5 and\n"
                       "kopecks -25.")
        .def_readonly("number", &Amount::number,
                      "The figures: rubles, the separator, two kopeck digits (\"1180,00\").")
        .def_readonly("words", &Amount::words, "The words line in the style of the calculation.")
        .def_readonly("rubles", &Amount::rubles, "Whole rubles, truncated toward zero.")
        .def_readonly("kopecks", &Amount::kopecks, "Kopecks, -99 to 99.")
        .def(py::self == py::self)
        .def("__repr__", &AmountRepr);

    py::class_<Calculation>(m, "Result",
                            "The three amounts of a sale, as calculate() returns them.")
        .def_readonly("gross", &Calculation::gross, "The amount including VAT.")
        .def_readonly("net", &Calculation::net, "The amount without VAT.")
        .def_readonly("vat", &Calculation::vat, "The VAT.")
        .def(py::self == py::self)
        .def("__repr__", &CalculationRepr);

    // Static: the function object keeps a pointer to it for the life of the
    // process.
    static PyMethodDef calculateDef = {
        "calculate",
        reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&CalculateFunction)),
        METH_VARARGS | METH_KEYWORDS,
        R"(calculate(amount, *, direction='gross', rate=18, rounding=None, style='plain', separator=',')
--

Calculates the gross amount, the net amount and the VAT of a sale.

amount is a str as a person types it ("1 180,50": spaces are ignored,
"." and "," both separate the kopecks), an int, or a decimal.Decimal,
which is read by its exact decimal value. A float raises TypeError: it
has already lost its kopecks.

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

Returns a Result with the attributes gross, net and vat, each an Amount.
Raises AmountError (a ValueError) for an amount that is no amount, and
ValueError or TypeError for a bad option.)"};
    m.add_object("calculate", py::reinterpret_steal<py::object>(PyCFunction_NewEx(
                                  &calculateDef, nullptr, m.attr("__name__").ptr())));

    m.def("amount_in_words", &AmountInWords, py::arg("rubles"), py::arg("kopecks") = 0,
          py::kw_only(), py::arg("style") = "plain", py::arg("separator") = ",",
          R"(amount_in_words(rubles, kopecks=0, *, style='plain', separator=',')
--

Returns the words line of an amount of rubles and kopecks.

    amount_in_words(1180, 0, style="capital")
    -> "Одна тысяча сто восемьдесят рублей 00 копеек"

kopecks lie from -99 to 99 and carry the sign of the amount: -5,25 is
amount_in_words(-5, -25), and -0,25 is amount_in_words(0, -25); mixed
signs raise ValueError. style is "plain", "capital" or "contract"; the
separator shows only in the figures of the contract style.)");

    m.def("number_in_words", &NumberInWords, py::arg("n"),
          R"(number_in_words(n)
--

Returns the Russian cardinal words of an int from -2**63 to 2**63 - 1, in
the masculine: number_in_words(21000) is "двадцать одна тысяча",
number_in_words(-2) is "минус два", number_in_words(0) is "ноль".)");

    for (const char* name :
         {"Amount", "Result", "calculate", "amount_in_words", "number_in_words"}) {
        m.attr(name).attr("__module__") = "nds";
    }
}
