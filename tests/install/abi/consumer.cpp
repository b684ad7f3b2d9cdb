// A C++ program of someone else's on libnds.so.2 that uses the functions
// whose names carry the layout of std::string: both Calculate overloads and
// ReadAmount. string_abi.sh builds it for each layout. Prints the VAT of 1180,
// the net of 1180 and the kopecks of 5,25.
#include <nds/nds.h>

#include <cstdio>

int main() {
    const nds::Result vat = nds::Calculate("1180");
    nds::Result net;
    nds::Calculate("1180", {}, net);
    nds::MoneyAmount amount;
    const nds::Error error = nds::ReadAmount("5,25", {}, amount);
    std::printf("%s %s %lld\n", vat.vat.number.c_str(), net.net.number.c_str(),
                error == nds::Error::None ? static_cast<long long>(amount.Kopecks) : -1LL);
    return 0;
}
