#include "platform/Modules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace platform;

namespace {

std::string gSteps;

// Modules start in order and end in reverse; when one fails to start, those already started end
// before the failure goes on, and the rest never start.
TEST(ModuleList, StartsInOrderAndEndsInReverseAlsoWhenOneFailsToStart) {
  static const TModule ok[] = {
      {"a", [] { gSteps += "+a"; }, [] { gSteps += "-a"; }},
      {"b", nullptr, [] { gSteps += "-b"; }},
      {"c", [] { gSteps += "+c"; }, nullptr},
  };
  gSteps.clear();
  { TModuleList modules(ok); }
  EXPECT_EQ(gSteps, "+a+c-b-a");

  static const TModule failing[] = {
      {"a", [] { gSteps += "+a"; }, [] { gSteps += "-a"; }},
      {"b", [] { throw std::runtime_error("no memory"); }, [] { gSteps += "-b"; }},
      {"c", [] { gSteps += "+c"; }, [] { gSteps += "-c"; }},
  };
  gSteps.clear();
  EXPECT_THROW(TModuleList modules(failing), std::runtime_error);
  EXPECT_EQ(gSteps, "+a-a");
}

}  // namespace
