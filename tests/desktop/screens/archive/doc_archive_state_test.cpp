/*
 * Drives a DocArchiveState through loads, taps, searches, ticks and manual files without a window,
 * and checks both the state it reports and the signals it sends. The fixture loads one site with
 * three logs and adds a list entry per counted signal, so a list's size is the number of redraws a
 * listener would do. The expected counts depend on the calls before them, so a step added to a
 * test can change the numbers further down.
 */
#include "desktop/screens/archive/doc_archive_state.h"
#include "models/sites/site.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

const QString kTbm = QStringLiteral("TBM 일지");

DocumentArchiveRow archived(const QString& id, const QDate& date, const QString& title)
{
    DocumentArchiveRow r;
    r.id = id;
    r.siteId = "s1";
    r.siteName = QStringLiteral("현장A");
    r.docType = kTbm;
    r.title = title;
    r.workDate = QDateTime(date, QTime(0, 0));
    r.pdfUrl = "http://host/" + id + ".pdf";
    r.sourceDocId = id;
    return r;
}

// The state of a screen over one site with three TBM logs in two months; every signal counted.
struct ArchiveState : ::testing::Test {
    DocArchiveState state{true};
    QList<int> content;
    QList<bool> searchOpen;
    QList<int> active;
    // Node ids are paths: "site:s1/type:TBM 일지" cut at the first slash gives the site's own id,
    // "site:s1".
    const QString site = DocArchiveTree::typeNodeId("s1", kTbm).section('/', 0, 0);
    const QString type = DocArchiveTree::typeNodeId("s1", kTbm);
    const QString march = DocArchiveTree::monthNodeId("s1", kTbm, "2025-03");

    ArchiveState()
    {
        QObject::connect(&state, &DocArchiveState::contentChanged, [this] { content << 1; });
        QObject::connect(&state, &DocArchiveState::searchOpenChanged, [this](bool open) { searchOpen << open; });
        QObject::connect(&state, &DocArchiveState::activeNodeChanged, [this] { active << 1; });
        state.takeLoaded({Site{.id = "s1", .name = QStringLiteral("현장A")}},
                         {archived("a", QDate(2025, 3, 7), QStringLiteral("아침 조회")),
                          archived("b", QDate(2025, 3, 20), QStringLiteral("오후 점검")),
                          archived("c", QDate(2025, 4, 2), QStringLiteral("아침 안전"))},
                         {});
        // Drops what the load announced, so that tests count from zero. The active list is not
        // cleared, so the exact counts in the tap test hold only if loading announces no active
        // node.
        content.clear();
    }
};

TEST_F(ArchiveState, LoadingThenALoadThatFailsOrKeepsTheActiveNode)
{
    DocArchiveState fresh(false);
    EXPECT_TRUE(fresh.isLoading());
    EXPECT_FALSE(fresh.uploadAllowed());
    fresh.failLoad(QStringLiteral("연결 끊김"));
    EXPECT_FALSE(fresh.isLoading());
    EXPECT_EQ(fresh.loadError(), QStringLiteral("연결 끊김"));

    state.tapNode(march);
    state.startLoading();
    EXPECT_TRUE(state.loadError().isEmpty());
    // The month's id is made of site, type and month, not of rows, so a single March row is enough
    // to keep the node.
    state.takeLoaded({Site{.id = "s1", .name = QStringLiteral("현장A")}}, {archived("a", QDate(2025, 3, 7), "x")}, {});
    EXPECT_EQ(state.activeId(), march) << "the month still exists";
    state.takeLoaded({Site{.id = "s2", .name = QStringLiteral("현장B")}}, {}, {});
    EXPECT_TRUE(state.activeId().isEmpty()) << "a node gone with the reload is no longer active";
    EXPECT_TRUE(state.activePath().isEmpty());
}

TEST_F(ArchiveState, ATapExpandsActivatesAndAnnouncesOnce)
{
    ASSERT_NE(state.roots().size(), 0);
    state.tapNode(type);
    EXPECT_TRUE(state.expanded().contains(type));
    EXPECT_EQ(state.activeId(), type);
    EXPECT_EQ(state.activePath(), (QStringList{QStringLiteral("현장A"), kTbm}));
    EXPECT_EQ(content.size(), 1);
    EXPECT_EQ(active.size(), 1);
    EXPECT_FALSE(state.showsListAlone()) << "a type with months shows the tree on a narrow window";

    state.tapNode(march);
    EXPECT_EQ(state.listedRows().size(), 2);
    EXPECT_EQ(state.listedRows().first().id, "b") << "newest first";
    EXPECT_TRUE(state.showsListAlone());
    EXPECT_TRUE(state.uploadAllowed());

    // The first tap opened the type and the tap on March left it open, so this one closes it. It
    // also makes the type active again, the third entry in the active list; the unknown node adds
    // none.
    state.tapNode(type);
    EXPECT_FALSE(state.expanded().contains(type)) << "a second tap collapses";
    state.tapNode(QStringLiteral("nowhere"));
    EXPECT_EQ(state.activeId(), type) << "an unknown node changes nothing";
    EXPECT_EQ(active.size(), 3);
}

TEST_F(ArchiveState, SearchingListsMatchesAndATapClosesTheSearch)
{
    state.tapNode(march);
    state.setSearchOpen(true);
    EXPECT_FALSE(state.searching()) << "blank text is no search";
    // Matches a in March and c in April although March is active, so a search is not limited to
    // the active node.
    state.setQuery(QStringLiteral("아침"));
    EXPECT_TRUE(state.searching());
    EXPECT_EQ(state.listedRows().size(), 2);
    EXPECT_FALSE(state.uploadAllowed()) << "no upload into search results";
    EXPECT_TRUE(state.showsListAlone());

    // Emptied so that only the next tap is counted. It sends searchOpenChanged and no
    // contentChanged, so a listener has to redraw the list on searchOpenChanged as well.
    searchOpen.clear();
    content.clear();
    state.tapNode(type);
    ASSERT_EQ(searchOpen.size(), 1);
    EXPECT_FALSE(searchOpen.first());
    EXPECT_EQ(content.size(), 0) << "the redraw of the bar draws the content too";
    EXPECT_TRUE(state.query().isEmpty());

    state.setSearchOpen(true);
    state.setQuery(QStringLiteral("점검"));
    state.backToTree();
    EXPECT_TRUE(state.activeId().isEmpty());
    EXPECT_FALSE(state.isSearchOpen());
    EXPECT_TRUE(state.query().isEmpty());
}

TEST_F(ArchiveState, TicksCoverDescendantsAndTheWholeTree)
{
    state.toggleCheck(type, true);
    EXPECT_TRUE(state.ticked().contains(march));
    EXPECT_TRUE(state.ticked().contains(type));
    // The site itself, the other types and the etc folder still have no tick.
    EXPECT_FALSE(state.allTicked());
    state.toggleAll(true);
    EXPECT_TRUE(state.allTicked());
    state.toggleCheck(march, false);
    EXPECT_FALSE(state.allTicked());
    EXPECT_FALSE(state.ticked().contains(march));
    state.toggleAll(false);
    EXPECT_TRUE(state.ticked().isEmpty());
    // Two toggleCheck and two toggleAll calls give one signal each, however many nodes a call
    // changes.
    EXPECT_EQ(content.size(), 4);
}

TEST_F(ArchiveState, DatedFilesShowOnlyForTheNodeTheyWereLoadedFor)
{
    DocFile file;
    file.id = "f1";
    file.name = QStringLiteral("외부 점검표.pdf");
    file.docDate = QDate(2025, 3, 11);
    state.tapNode(march);
    // The node id is handed over with the files, so the state can tell whose they are once another
    // node is active.
    state.takeManualFiles(march, {file});
    EXPECT_EQ(state.listedManualFiles().size(), 1);
    EXPECT_EQ(state.manualFileById("f1")->name, file.name);
    EXPECT_FALSE(state.manualFileById("f2"));

    state.tapNode(DocArchiveTree::monthNodeId("s1", kTbm, "2025-04"));
    EXPECT_TRUE(state.listedManualFiles().isEmpty()) << "the April list never shows March's files";

    state.tapNode(site);
    // Drops the entries of the taps above, so the counts below belong to clearManualFiles alone.
    content.clear();
    state.clearManualFiles();
    EXPECT_EQ(content.size(), 1) << "files that were shown are taken away";
    state.clearManualFiles();
    EXPECT_EQ(content.size(), 1) << "nothing shown, nothing to redraw";
}

TEST_F(ArchiveState, ADeletedRowLeavesAndDragOverIsAnnounced)
{
    state.removeRow("a");
    EXPECT_EQ(state.rows().size(), 2);
    QList<bool> drag;
    QObject::connect(&state, &DocArchiveState::dragOverChanged, [&drag](bool over) { drag << over; });
    state.setDragOver(true);
    EXPECT_TRUE(state.isDragOver());
    ASSERT_EQ(drag.size(), 1);
    EXPECT_TRUE(drag.first());
}

} // namespace
} // namespace veltaro
