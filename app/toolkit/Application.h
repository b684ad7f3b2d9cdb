#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/toolkit/Exceptions.h"

class QApplication;
class QLocale;
class QTranslator;
class TForm;

// Loads Qt's own translation (the texts of its context menus, standard
// buttons and shortcuts) for the language of locale from Qt's translations
// folder and installs it; returns it, to be kept for as long as it is to
// stay installed, or null when there is none for that language.
std::unique_ptr<QTranslator> InstallToolkitTranslation(const QLocale& locale);

// The application object: owns the toolkit, the forms and the default display
// of exceptions that no handler caught. One exists at a time, for the whole
// run; `Application` points to it.
class TApplication {
public:
    // argc and argv must outlive the object, as main's do.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the toolkit, in the user's language (InstallToolkitTranslation
    // for the system locale). Adopts an application object that already
    // exists.
    void Initialize();

    // The application title, the caption of the default error box.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Creates a form owned by the application; the first one becomes the main
    // form, whose closing ends the run.
    template <typename TFormClass>
    void CreateForm(TFormClass*& reference) {
        auto form = std::make_unique<TFormClass>();
        reference = form.get();
        AddForm(std::move(form));
    }

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Shows the main form and runs the message loop until it is closed; returns
    // the exit status.
    int Run();

    // The default display of an exception: a box titled with the application
    // title, the stop icon, one "OK" and the text ErrorBoxText(message).
    void ShowException(const std::exception& exception);

private:
    void AddForm(std::unique_ptr<TForm> form);

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> toolkit_;
    std::unique_ptr<QTranslator> translation_;
    // Declared after the toolkit so that they are destroyed before it.
    std::vector<std::unique_ptr<TForm>> forms_;
    std::string title_;
};

// The running application object, or null outside its lifetime.
extern TApplication* Application;

// Deals with the exception being handled: EAbort is dropped silently, any other
// goes to the application's default display. Only valid inside a catch block.
void HandleException() noexcept;

// Runs an event handler and ends any exception it raises right here, so that
// none unwinds into the toolkit's event dispatch, which is not written to
// survive one. Returns true when the handler ran to its end, false when it
// raised (the action it belonged to is then abandoned).
template <typename Handler>
bool CallHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}
