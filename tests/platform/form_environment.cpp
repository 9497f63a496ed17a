// The application object starts before the first form test: it registers the platform's
// classes for the reader.
#include "platform/Forms.h"

#include <gtest/gtest.h>

namespace {

class FormEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { platform::Application.Initialize(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FormEnvironment);

}  // namespace
