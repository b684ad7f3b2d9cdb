// The separator of the POSIX locale that the environment names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nds/nds.h"

namespace {

// Restores an environment variable, so a test can point the locale elsewhere.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
            hadValue_ = true;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (hadValue_) {
            setenv(name_, saved_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool hadValue_ = false;
};

TEST(decimal_separator, the_c_locale_and_an_unknown_locale_give_a_point) {
    for (const char* locale : {"C", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ScopedEnvironment all("LC_ALL", locale);
        EXPECT_EQ(nds::LocaleDecimalSeparator(), '.');
    }
}

}  // namespace
