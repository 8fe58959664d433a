#include <gtest/gtest.h>

#include "desktop/addresses.h"

namespace marquell {
namespace {

TEST(Addresses, AtMostThreeThenHowManyMoreOrNoNetwork) {
  struct Case {
    std::vector<Ipv4Address> addresses;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "No network"},
      {{{127, 0, 0, 1}}, "No network"},
      {{{10, 0, 2, 15}}, "10.0.2.15"},
      {{{127, 0, 0, 1}, {192, 168, 1, 20}, {10, 0, 0, 5}}, "192.168.1.20, 10.0.0.5"},
      {{{10, 0, 0, 1}, {10, 0, 0, 2}, {10, 0, 0, 3}}, "10.0.0.1, 10.0.0.2, 10.0.0.3"},
      {{{10, 0, 0, 1}, {10, 0, 0, 2}, {10, 0, 0, 3}, {10, 0, 0, 4}}, "10.0.0.1, 10.0.0.2, 10.0.0.3 +1"},
      {{{10, 0, 0, 1}, {10, 0, 0, 2}, {127, 9, 9, 9}, {10, 0, 0, 3}, {10, 0, 0, 4}, {10, 0, 0, 5}},
       "10.0.0.1, 10.0.0.2, 10.0.0.3 +2"},
      {{{10, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 0, 2}}, "10.0.0.1, 10.0.0.2"},  // two adapters, one address
  };
  for (const Case& c : cases) EXPECT_EQ(address_line(ENGLISH, c.addresses), c.expected);
}

TEST(Addresses, DottedDecimal) {
  EXPECT_EQ(ipv4_text({192, 168, 1, 20}), "192.168.1.20");
  EXPECT_EQ(ipv4_text({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(ipv4_text({255, 255, 255, 255}), "255.255.255.255");
}

}  // namespace
}  // namespace marquell
