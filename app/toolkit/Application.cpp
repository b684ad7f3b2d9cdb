#include "app/toolkit/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

#include "app/toolkit/Dialogs.h"
#include "app/toolkit/Exceptions.h"
#include "app/toolkit/Forms.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
    Q_ASSERT(Application == nullptr);
    Application = this;
}

TApplication::~TApplication() {
    // Widgets must go while the toolkit still exists.
    forms_.clear();
    translation_.reset();
    toolkit_.reset();
    Application = nullptr;
}

void TApplication::Initialize() {
    if (QCoreApplication::instance() == nullptr) {
        toolkit_ = std::make_unique<QApplication>(argc_, argv_);
    }
    translation_ = InstallToolkitTranslation(QLocale::system());
}

std::unique_ptr<QTranslator> InstallToolkitTranslation(const QLocale& locale) {
    // qtbase_<language>.qm, which Debian ships in qt6-translations-l10n.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (TForm* form = MainForm()) {
        form->show();
    }
    return QApplication::exec();
}

void TApplication::ShowException(const std::exception& exception) {
    ShowMessageBox({TMessageKind::Error, title_, ErrorBoxText(exception.what())});
}

namespace {

void ShowUncaught(const std::exception& exception) {
    if (Application != nullptr) {
        Application->ShowException(exception);
    } else {
        ShowMessageBox({TMessageKind::Error, QCoreApplication::applicationName().toStdString(),
                        ErrorBoxText(exception.what())});
    }
}

}  // namespace

void HandleException() noexcept {
    try {
        try {
            // Called from a catch block only (see the header), so there is
            // always an exception to rethrow.
            // cppcheck-suppress rethrowNoCurrentException
            throw;
        } catch (const EAbort&) {
            // The silent exception: the action is cancelled and nothing is shown.
        } catch (const std::exception& exception) {
            ShowUncaught(exception);
        } catch (...) {
            ShowUncaught(Exception("Unknown exception"));
        }
    } catch (const std::exception& failure) {
        // Even the error box failed (no memory, say); the run goes on.
        qWarning("Cannot show an error: %s", failure.what());
    } catch (...) {
        qWarning("Cannot show an error");
    }
}
