// Linked into every test program that needs the project's PostgreSQL
// instance (meridel_gtest ... PG): without the instance the program stops
// before its first test with one failure saying what is missing, instead of
// failing test after test or crashing on what a missing server left empty.
#include "support/pg_test_env.h"

#include <gtest/gtest.h>

namespace {

class PgInstanceRequired final : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString problem = testsupport::pg::instanceProblem();
        if (!problem.isEmpty())
            GTEST_FAIL() << problem.toStdString();
    }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new PgInstanceRequired);

}  // namespace
