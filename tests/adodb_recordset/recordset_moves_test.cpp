// The moves of a static recordset, one table of cases run on both the
// PostgreSQL provider and a persisted-XML recordset: first, last, next,
// previous, Move, AbsolutePosition, bookmarks, Delete, Requery, BOF and EOF
// at the edges, and ADO's errors.
#include "numbered_rows.h"

#include "adodb/errors.h"
#include "support/raised.h"

using namespace recordsettest;
using adodb::Recordset;
using automation::Variant;
namespace errc = automation::errc;
namespace adoerr = adodb::adoerr;

namespace {

// Each value is one call in run(). KeepFirst alone acts on the source rather than the recordset,
// and takes effect only at the next Requery.
enum class Op {
    First, Last, Next, Previous,
    Move,          // Move(n)
    MoveFromFirst, // Move(n, adBookmarkFirst)
    MoveFromLast,  // Move(n, adBookmarkLast)
    MoveFromMark,  // Move(n, the bookmark kept)
    SetPosition,   // AbsolutePosition = n
    SetPositionPastTheEnd,  // AbsolutePosition = n, refused (3001): no row there
    KeepMark,      // keep the current row's Bookmark
    GoToMark,      // Bookmark = the one kept
    Delete,
    KeepFirst,     // the source keeps only its rows 1..n (behind the recordset's back)
    Requery,
};

// n is read only by the ops that take a count, offset or position; the others leave it at 0.
struct Step {
    Op op;
    long n = 0;
};

// Where the cursor stands after the steps: the current row's id (0: none),
// AbsolutePosition, BOF, EOF and RecordCount; or the error the last step raises.
struct Expect {
    int id;
    // The adPos constants at the edges, and Unknown while the cursor stands on a row just deleted.
    long position;
    bool bof;
    bool eof;
    long count;
};

// One row of the case table. It starts a source of `rows` rows with ids 1..rows, named "r" plus
// the id, as the checks in the test body require.
struct MoveCase {
    const char* name;
    int rows;
    std::vector<Step> steps;
    Expect expect;
    int32_t error = 0;  // raised by the last step; then `expect` is not read
};

// Short names for the table rows. EOF gets an underscore because EOF is a macro from the C
// standard library.
constexpr long BOF = adodb::adPosBOF;
constexpr long EOF_ = adodb::adPosEOF;
constexpr long Unknown = adodb::adPosUnknown;

// Each case runs on both sources. Worked example, BookmarkSurvivesADeleteBeforeIt: Move 2 goes
// from id 1 to id 3 and its bookmark is kept, First then deletes id 1, and the bookmark brings
// back id 3, now at position 2, with 4 rows. DeleteLeavesTheDeletedRowCurrent: Next reaches id 2
// and Delete leaves the cursor there. There is no id, the position is Unknown, the cursor is
// neither BOF nor EOF, and the count is 4.
const std::vector<MoveCase> kCases = {
    {"OpensOnTheFirstRow", 5, {}, {1, 1, false, false, 5}},
    {"Last", 5, {{Op::Last}}, {5, 5, false, false, 5}},
    {"NextThenFirst", 5, {{Op::Next}, {Op::Next}, {Op::First}}, {1, 1, false, false, 5}},
    {"NextFromTheLastGivesEof", 5, {{Op::Last}, {Op::Next}}, {0, EOF_, false, true, 5}},
    {"NextAtEofRaises", 5, {{Op::Last}, {Op::Next}, {Op::Next}}, {}, errc::NoCurrentRecord},
    {"PreviousFromTheFirstGivesBof", 5, {{Op::Previous}}, {0, BOF, true, false, 5}},
    {"PreviousAtBofRaises", 5, {{Op::Previous}, {Op::Previous}}, {}, errc::NoCurrentRecord},
    {"NextFromBof", 5, {{Op::Previous}, {Op::Next}}, {1, 1, false, false, 5}},
    {"PreviousFromEofGivesTheLast", 5, {{Op::Last}, {Op::Next}, {Op::Previous}}, {5, 5, false, false, 5}},
    {"PreviousWalksBack", 5, {{Op::Last}, {Op::Previous}, {Op::Previous}}, {3, 3, false, false, 5}},
    {"MoveForward", 5, {{Op::Move, 3}}, {4, 4, false, false, 5}},
    {"MoveBack", 5, {{Op::Last}, {Op::Move, -2}}, {3, 3, false, false, 5}},
    {"MovePastTheEndGivesEof", 5, {{Op::Move, 10}}, {0, EOF_, false, true, 5}},
    {"MoveBeforeTheStartGivesBof", 5, {{Op::Next}, {Op::Move, -5}}, {0, BOF, true, false, 5}},
    {"MoveZeroAtBofRaises", 5, {{Op::Previous}, {Op::Move, 0}}, {}, errc::NoCurrentRecord},
    {"MoveOnFromEofRaises", 5, {{Op::Move, 10}, {Op::Move, 1}}, {}, errc::NoCurrentRecord},
    {"MoveBackFromEof", 5, {{Op::Move, 10}, {Op::Move, -1}}, {5, 5, false, false, 5}},
    {"MoveFromTheFirst", 5, {{Op::Last}, {Op::MoveFromFirst, 1}}, {2, 2, false, false, 5}},
    {"MoveFromTheLast", 5, {{Op::MoveFromLast, -1}}, {4, 4, false, false, 5}},
    {"SetAbsolutePosition", 5, {{Op::SetPosition, 3}}, {3, 3, false, false, 5}},
    {"SetAbsolutePositionToTheLast", 5, {{Op::Previous}, {Op::SetPosition, 5}}, {5, 5, false, false, 5}},
    {"AbsolutePositionBeyondTheRowsRaises", 5, {{Op::SetPosition, 6}}, {}, adoerr::InvalidArgument},
    {"AbsolutePositionZeroRaises", 5, {{Op::SetPosition, 0}}, {}, adoerr::InvalidArgument},
    {"AbsolutePositionFarPastTheEndKeepsTheCount", 250, {{Op::Next}, {Op::SetPositionPastTheEnd, 1001}},
     {2, 2, false, false, 250}},
    {"BookmarkBringsBackItsRow", 5, {{Op::Next}, {Op::KeepMark}, {Op::Last}, {Op::GoToMark}}, {2, 2, false, false, 5}},
    {"MoveFromABookmark", 5, {{Op::Next}, {Op::KeepMark}, {Op::Last}, {Op::MoveFromMark, 2}}, {4, 4, false, false, 5}},
    {"BookmarkAtEofRaises", 5, {{Op::Move, 10}, {Op::KeepMark}}, {}, errc::NoCurrentRecord},
    {"DeleteLeavesTheDeletedRowCurrent", 5, {{Op::Next}, {Op::Delete}}, {0, Unknown, false, false, 4}},
    {"NextAfterDeleteGoesToTheFollowingRow", 5, {{Op::Next}, {Op::Delete}, {Op::Next}}, {3, 2, false, false, 4}},
    {"PreviousAfterDeleteGoesToTheRowBefore", 5, {{Op::Next}, {Op::Delete}, {Op::Previous}}, {1, 1, false, false, 4}},
    {"DeleteTheLastThenNextGivesEof", 5, {{Op::Last}, {Op::Delete}, {Op::Next}}, {0, EOF_, false, true, 4}},
    {"DeleteTheFirstThenPreviousGivesBof", 5, {{Op::Delete}, {Op::Previous}}, {0, BOF, true, false, 4}},
    {"BookmarkSurvivesADeleteBeforeIt", 5, {{Op::Move, 2}, {Op::KeepMark}, {Op::First}, {Op::Delete}, {Op::GoToMark}},
     {3, 2, false, false, 4}},
    {"BookmarkOfADeletedRowRaises", 5, {{Op::Next}, {Op::KeepMark}, {Op::Delete}, {Op::First}, {Op::GoToMark}}, {},
     adoerr::InvalidArgument},
    {"DeleteAtEofRaises", 5, {{Op::Move, 10}, {Op::Delete}}, {}, errc::NoCurrentRecord},
    {"DeleteEveryRow", 2, {{Op::Delete}, {Op::Next}, {Op::Delete}, {Op::Next}}, {0, EOF_, true, true, 0}},
    {"RequeryKeepsThePosition", 5, {{Op::Move, 2}, {Op::Requery}}, {3, 3, false, false, 5}},
    {"RequeryClampsToTheLastRow", 5, {{Op::Last}, {Op::KeepFirst, 3}, {Op::Requery}}, {3, 3, false, false, 3}},
    {"RequeryFromEofGoesToTheFirst", 5, {{Op::Move, 10}, {Op::Requery}}, {1, 1, false, false, 5}},
    {"RequeryOfAnEmptiedSource", 5, {{Op::Next}, {Op::KeepFirst, 0}, {Op::Requery}}, {0, EOF_, true, true, 0}},
    // Rows deleted behind a recordset standing far from the start: the
    // count comes first, the kept place is clamped to it.
    {"RequeryOfAnEmptiedSourceFromTheLastPage", 990, {{Op::Last}, {Op::KeepFirst, 0}, {Op::Requery}},
     {0, EOF_, true, true, 0}},
    {"RequeryOfAnEmptiedSourceFromALaterPage", 1000, {{Op::SetPosition, 990}, {Op::KeepFirst, 0}, {Op::Requery}},
     {0, EOF_, true, true, 0}},
    {"RequeryOfAnEmptiedSourceFromTheMiddle", 500, {{Op::SetPosition, 250}, {Op::KeepFirst, 0}, {Op::Requery}},
     {0, EOF_, true, true, 0}},
    {"RequeryClampsAcrossPages", 2990, {{Op::SetPosition, 1500}, {Op::KeepFirst, 990}, {Op::Requery}},
     {990, 990, false, false, 990}},
    {"EmptyIsBofAndEof", 0, {}, {0, EOF_, true, true, 0}},
    {"MoveFirstOnEmptyRaises", 0, {{Op::First}}, {}, errc::NoCurrentRecord},
    {"MoveLastOnEmptyRaises", 0, {{Op::Last}}, {}, errc::NoCurrentRecord},
    {"MoveNextOnEmptyRaises", 0, {{Op::Next}}, {}, errc::NoCurrentRecord},
    // Several pages of rows: reading by position away from the start.
    {"LastOfManyPages", 1234, {{Op::Last}}, {1234, 1234, false, false, 1234}},
    {"BackAcrossAPage", 1234, {{Op::SetPosition, 701}, {Op::Previous}, {Op::Previous}},
     {699, 699, false, false, 1234}},
    {"BookmarkFarAway", 1234, {{Op::SetPosition, 1001}, {Op::KeepMark}, {Op::First}, {Op::Delete}, {Op::GoToMark}},
     {1001, 1000, false, false, 1233}},
};

// Each parameter is one case paired with one source.
class Moves : public ::testing::TestWithParam<std::tuple<MoveCase, Source>> {};

// Applies one step. mark is shared across the steps of a case: KeepMark fills it, GoToMark and
// MoveFromMark read it. adBookmarkFirst and adBookmarkLast are passed as long variants in the
// bookmark argument.
void run(Recordset& rs, NumberedRows& rows, const Step& step, Variant& mark)
{
    switch (step.op) {
    case Op::First: rs.MoveFirst(); break;
    case Op::Last: rs.MoveLast(); break;
    case Op::Next: rs.MoveNext(); break;
    case Op::Previous: rs.MovePrevious(); break;
    case Op::Move: rs.Move(step.n); break;
    case Op::MoveFromFirst: rs.Move(step.n, Variant::fromLong(adodb::adBookmarkFirst)); break;
    case Op::MoveFromLast: rs.Move(step.n, Variant::fromLong(adodb::adBookmarkLast)); break;
    case Op::MoveFromMark: rs.Move(step.n, mark); break;
    case Op::SetPosition: rs.setAbsolutePosition(step.n); break;
    // The refusal is checked here and the steps go on, unlike a case's final error.
    // AbsolutePositionFarPastTheEndKeepsTheCount can then still check the cursor: it stays on id 2
    // with count 250.
    case Op::SetPositionPastTheEnd:
        EXPECT_EQ(testsupport::raised([&] { rs.setAbsolutePosition(step.n); }).number(), adoerr::InvalidArgument);
        break;
    case Op::KeepMark: mark = rs.Bookmark(); break;
    case Op::GoToMark: rs.setBookmark(mark); break;
    case Op::Delete: rs.Delete(); break;
    // Trims the rows at the source only. The recordset still shows the old rows until the next
    // Requery.
    case Op::KeepFirst: rows.keepFirst(static_cast<int>(step.n)); break;
    case Op::Requery: rs.Requery(); break;
    }
}

// True when any step deletes. Only then is the source's own row count compared, to show the delete
// reached the source.
bool deletes(const MoveCase& c)
{
    return std::any_of(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.op == Op::Delete; });
}

}  // namespace

// A case stops at its first Delete on XML, or at its final step when an error is expected.
// Otherwise every step runs and the cursor is checked against Expect.
TEST_P(Moves, Case)
{
    const auto& [c, source] = GetParam();
    if (source == Source::Postgres) {
        ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
    }
    NumberedRows rows(source, c.rows);
    Recordset rs;
    rows.open(rs);
    Variant mark;

    for (size_t i = 0; i < c.steps.size(); ++i) {
        const bool last = i + 1 == c.steps.size();
        // A Delete on XML ends the case after checking NotSupported. Later steps and the expected
        // cursor are never checked for that source.
        if (c.steps[i].op == Op::Delete && source == Source::Xml) {
            // A persisted recordset is read-only.
            EXPECT_EQ(testsupport::raised([&] { rs.Delete(); }).number(), errc::NotSupported);
            return;
        }
        // Only the last step may be expected to raise. When it does, Expect is not read and the
        // case ends.
        if (last && c.error) {
            EXPECT_EQ(testsupport::raised([&] { run(rs, rows, c.steps[i], mark); }).number(), c.error);
            return;
        }
        run(rs, rows, c.steps[i], mark);
    }

    const Expect& e = c.expect;
    EXPECT_EQ(rs.AbsolutePosition(), e.position);
    EXPECT_EQ(rs.Bof(), e.bof);
    EXPECT_EQ(rs.Eof(), e.eof);
    // id 0 means no current row, so reading any field must raise NoCurrentRecord instead of giving
    // a value.
    if (e.id) {
        EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value(), Variant::fromLong(e.id));
        EXPECT_EQ(rs.Fields(QStringLiteral("name")).Value().toString(), QStringLiteral("r%1").arg(e.id));
    } else {
        EXPECT_EQ(testsupport::raised([&] { rs.Fields(0).Value(); }).number(), errc::NoCurrentRecord);
    }
    EXPECT_EQ(rs.RecordCount(), e.count);
    // KeepFirst also changes the source, but cases without a Delete do not compare rowsAtSource.
    if (deletes(c)) {
        EXPECT_EQ(rows.rowsAtSource(), e.count);  // deleted at the source, not only in the recordset
    }
}

// Crosses every case with both sources. The test name is the case name, an underscore, then the
// Source as streamed, for example "Last_" followed by the source.
INSTANTIATE_TEST_SUITE_P(Recordset, Moves,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Source::Postgres, Source::Xml)),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param).name << "_" << std::get<1>(info.param);
                             return name.str();
                         });

// ---------------------------------------------------------------------------
// Bookmarks compare equal only for the same row; forward-only cursors
// refuse what they cannot do.

class Cursors : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        if (GetParam() == Source::Postgres) {
            ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
        }
    }
};

// Returning to the first row gives a bookmark equal to the first one kept, while the second row's
// differs. A string variant is not a bookmark and is refused with InvalidArgument.
TEST_P(Cursors, BookmarksCompareEqualForTheSameRowOnly)
{
    NumberedRows rows(GetParam(), 3);
    Recordset rs;
    rows.open(rs);
    const Variant first = rs.Bookmark();
    rs.MoveNext();
    const Variant second = rs.Bookmark();
    rs.MoveFirst();
    EXPECT_EQ(rs.Bookmark(), first);
    EXPECT_FALSE(first == second);
    EXPECT_EQ(testsupport::raised([&] { rs.setBookmark(Variant(QStringLiteral("x"))); }).number(),
              adoerr::InvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(Recordset, Cursors, ::testing::Values(Source::Postgres, Source::Xml),
                         ::testing::PrintToStringParamName());

namespace {

class ForwardOnly : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture"; }
};

}  // namespace

// A forward-only cursor reports RecordCount -1 and has no row cache (rows() is null). Stepping
// forward visits ids 1..250 in order. Backward moves raise CantFetchBackward; Bookmark and
// AbsolutePosition raise NotSupported. MoveFirst and forward Move still work.
TEST_F(ForwardOnly, StreamsEveryRowAndRefusesToGoBack)
{
    NumberedRows rows(Source::Postgres, 250);
    Recordset rs;
    rows.open(rs, adodb::adOpenForwardOnly);
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(rs.rows(), nullptr);
    int expected = 1;
    while (!rs.Eof()) {
        ASSERT_EQ(rs.Fields(0).Value().toLong(), expected);
        ++expected;
        rs.MoveNext();
    }
    // 251 means the loop saw 250 rows, each id equal to its place in the stream.
    EXPECT_EQ(expected, 251);
    EXPECT_EQ(testsupport::raised([&] { rs.MovePrevious(); }).number(), adoerr::CantFetchBackward);
    EXPECT_EQ(testsupport::raised([&] { rs.MoveLast(); }).number(), adoerr::CantFetchBackward);
    EXPECT_EQ(testsupport::raised([&] { rs.Move(-1); }).number(), adoerr::CantFetchBackward);
    EXPECT_EQ(testsupport::raised([&] { rs.Bookmark(); }).number(), errc::NotSupported);
    EXPECT_EQ(testsupport::raised([&] { rs.setAbsolutePosition(1); }).number(), errc::NotSupported);
    // MoveFirst runs the statement again.
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 1);
    // From id 1, a forward Move of 9 lands on id 10; only negative moves are refused.
    rs.Move(9);
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 10);
}

// Deleting id 2 leaves no current row. The next MoveNext reaches id 3, and the source keeps 4
// rows.
TEST_F(ForwardOnly, DeleteMovesOnToTheNextRow)
{
    NumberedRows rows(Source::Postgres, 5);
    Recordset rs;
    rows.open(rs, adodb::adOpenForwardOnly);
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(testsupport::raised([&] { rs.Fields(0).Value(); }).number(), errc::NoCurrentRecord);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 3);
    EXPECT_EQ(rows.rowsAtSource(), 4);
}
