// The UNO component ru.nds.calc.Nds: Calc's arguments to the functions of
// Functions.h and their failures to Calc's error values.
//
// Calc calls the methods through the reflection of XNds, and turns an
// IllegalArgumentException into Err:502 and any other exception into
// #VALUE!. A C++ exception that is not a UNO one must never leave a method:
// the bridge cannot carry it, and the office would end. So each method
// catches everything and throws UNO exceptions only, with the library's
// message, which a macro that calls the service reads.

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XServiceName.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase3.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <rtl/string.hxx>
#include <rtl/ustring.hxx>
#include <ru/nds/calc/AmountException.hpp>
#include <ru/nds/calc/XNds.hpp>

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "calc/Functions.h"

namespace {

namespace uno = com::sun::star::uno;
namespace lang = com::sun::star::lang;
using rtl::OString;
using rtl::OUString;

// The service is what CalcAddIns.xcu describes and formulas name; the
// implementation is what nds.components registers.
OUString ServiceName() {
    return "ru.nds.calc.Nds";
}

OUString SAL_CALL ImplementationName() {
    return "ru.nds.calc.NdsAddIn";
}

uno::Sequence<OUString> SAL_CALL ServiceNames() {
    const OUString name = ServiceName();
    return uno::Sequence<OUString>(&name, 1);
}

OUString FromUtf8(std::string_view text) {
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

// One argument as the library's Value. texts holds the UTF-8 of a text
// argument for as long as the call runs; a cell's text is UTF-16, and a lone
// surrogate in it becomes "?", which no amount or word contains.
class Arguments {
public:
    nds::calc::Value Read(const uno::Any& any, int index) {
        switch (any.getValueTypeClass()) {
            case uno::TypeClass_VOID:
                return std::monostate{};
            case uno::TypeClass_DOUBLE:
                return *static_cast<const double*>(any.getValue());
            case uno::TypeClass_STRING: {
                const auto* text = static_cast<const OUString*>(any.getValue());
                texts_[index] = OUStringToOString(*text, RTL_TEXTENCODING_UTF8);
                return std::string_view(texts_[index].getStr(),
                                        static_cast<std::size_t>(texts_[index].getLength()));
            }
            default: {
                // Calc passes doubles; a macro may pass a smaller integer or
                // a float, which the Any widens without loss.
                double number = 0.0;
                if (any >>= number) {
                    return number;
                }
                // A range of cells arrives as an array: the functions take
                // one cell.
                throw lang::IllegalArgumentException(
                    "argument " + OUString::number(index + 1) + " must be one number or one text",
                    {}, static_cast<sal_Int16>(index));
            }
        }
    }

private:
    // One for each argument of the longest function, NDSWORDS.
    OString texts_[5];
};

// An amount as Calc takes it: the number, or the empty text of a blank row,
// which Calc shows as an empty cell.
uno::Any Amount(const std::optional<double>& amount) {
    return amount ? uno::Any(*amount) : uno::Any(OUString());
}

// Runs one function, translating its failures for Calc.
template <typename Function>
auto Run(Function function) {
    try {
        return function();
    } catch (const nds::calc::AmountError& e) {
        throw ru::nds::calc::AmountException(FromUtf8(e.what()), {});
    } catch (const nds::calc::OptionError& e) {
        throw lang::IllegalArgumentException(FromUtf8(e.what()), {}, 0);
    } catch (const uno::Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw uno::RuntimeException("nds: out of memory");
    } catch (const std::exception& e) {
        throw uno::RuntimeException("nds: internal error: " + FromUtf8(e.what()));
    } catch (...) {
        throw uno::RuntimeException("nds: internal error");
    }
}

class NdsAddIn
    : public cppu::WeakImplHelper3<ru::nds::calc::XNds, lang::XServiceInfo, lang::XServiceName> {
public:
    OUString SAL_CALL ndsWords(const uno::Any& amount, const uno::Any& style,
                               const uno::Any& currency, const uno::Any& grammaticalCase,
                               const uno::Any& fraction) override {
        return Run([&] {
            Arguments in;
            return FromUtf8(nds::calc::Words(in.Read(amount, 0), in.Read(style, 1),
                                             in.Read(currency, 2), in.Read(grammaticalCase, 3),
                                             in.Read(fraction, 4)));
        });
    }

    uno::Any SAL_CALL ndsVat(const uno::Any& amount, const uno::Any& rate,
                             const uno::Any& direction, const uno::Any& rounding) override {
        return Run([&] {
            Arguments in;
            return Amount(nds::calc::Vat(in.Read(amount, 0), in.Read(rate, 1),
                                         in.Read(direction, 2), in.Read(rounding, 3)));
        });
    }

    uno::Any SAL_CALL ndsNet(const uno::Any& amount, const uno::Any& rate,
                             const uno::Any& rounding) override {
        return Run([&] {
            Arguments in;
            return Amount(
                nds::calc::Net(in.Read(amount, 0), in.Read(rate, 1), in.Read(rounding, 2)));
        });
    }

    uno::Any SAL_CALL ndsGross(const uno::Any& amount, const uno::Any& rate,
                               const uno::Any& rounding) override {
        return Run([&] {
            Arguments in;
            return Amount(
                nds::calc::Gross(in.Read(amount, 0), in.Read(rate, 1), in.Read(rounding, 2)));
        });
    }

    OUString SAL_CALL getServiceName() override { return ServiceName(); }

    OUString SAL_CALL getImplementationName() override { return ImplementationName(); }

    sal_Bool SAL_CALL supportsService(const OUString& name) override {
        return cppu::supportsService(this, name);
    }

    uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return ServiceNames(); }
};

uno::Reference<uno::XInterface> SAL_CALL Create(const uno::Reference<uno::XComponentContext>&) {
    return static_cast<cppu::OWeakObject*>(new NdsAddIn);
}

const cppu::ImplementationEntry kEntries[] = {
    {Create, ImplementationName, ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

// The one symbol the office looks for in the library (nds.components names
// the implementation).
extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* implementationName,
                                                           void* serviceManager,
                                                           void* registryKey) {
    return cppu::component_getFactoryHelper(implementationName, serviceManager, registryKey,
                                            kEntries);
}
