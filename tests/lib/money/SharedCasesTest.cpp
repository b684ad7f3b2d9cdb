// The table that every front end answers alike (tests/data/cases.json),
// through the library itself. nds, the Python module and the PostgreSQL
// extension read the same file in their own tests.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "nds/nds.h"

#ifndef NDS_SHARED_CASES
#error "NDS_SHARED_CASES is set by the build to the path of tests/data/cases.json"
#endif

namespace {

nds::Options OptionsOf(const nlohmann::json& c) {
    nds::Options options;
    options.decimalSeparator = ',';
    options.direction =
        c.at("direction") == "net" ? nds::Direction::FromNet : nds::Direction::FromGross;
    options.rate = c.at("rate").get<int>();
    const nlohmann::json& rounding = c.at("rounding");
    options.rounding = rounding.is_null()         ? nds::Rounding::Auto
                       : rounding == "calculator" ? nds::Rounding::Calculator
                                                  : nds::Rounding::HalfUp;
    const std::string style = c.at("style");
    options.style = style == "capital"    ? nds::Style::Capital
                    : style == "contract" ? nds::Style::Contract
                                          : nds::Style::Plain;
    return options;
}

TEST(shared_cases, the_library_gives_the_texts_of_the_table) {
    std::ifstream file(NDS_SHARED_CASES);
    ASSERT_TRUE(file) << NDS_SHARED_CASES;
    const nlohmann::json table = nlohmann::json::parse(file);
    ASSERT_EQ(table.at("cases").size(), 14u);
    for (const nlohmann::json& c : table.at("cases")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        const nds::Result result = nds::Calculate(c.at("input").get<std::string>(), OptionsOf(c));
        ASSERT_TRUE(result.ok()) << result.message;
        for (const auto& [key, texts] :
             {std::pair{"gross", &result.gross}, std::pair{"net", &result.net},
              std::pair{"vat", &result.vat}}) {
            EXPECT_EQ(texts->number, c.at(key).at(0).get<std::string>()) << key;
            EXPECT_EQ(texts->words, c.at(key).at(1).get<std::string>()) << key;
        }
    }
}

}  // namespace
