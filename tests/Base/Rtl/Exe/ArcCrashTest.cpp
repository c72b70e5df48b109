// ArcCrashTest: tests of crashes at every write and flush of scripted changes.
// Losing any part of what was not flushed must leave the archive as it was before or after the commit.
#include "Base/Rtl/Exe/ArcEngine.h"
#include "TestArcWriter.h"
#include "TestDisk.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

using TestArc::Bytes;

namespace {

enum EOp { STORE, REMOVE, LINK, AUTO_OFF, COMMIT };

struct Op {
    EOp      kind;
    FileId   id       = 0;
    unsigned stream   = 0;
    unsigned size     = 0;
    FileId   existing = 0;      // LINK: the id whose data `id` gets
    unsigned failFlush = 0;     // STORE: this flush of its commit fails (1 before the header, 2 after)
};

Op Store (FileId id, unsigned size, unsigned stream = 0) {
    return { STORE, id, stream, size, 0 };
}
// A store whose commit fails: the change stays uncommitted until the next commit.
Op StoreFailing (FileId id, unsigned size, unsigned failFlush) {
    Op op        = Store(id, size);
    op.failFlush = failFlush;
    return op;
}
Op Remove (FileId id) {
    return { REMOVE, id, 0, 0, 0 };
}
Op Link (FileId id, FileId existing) {
    return { LINK, id, 0, 0, existing };
}
Op AutoOff () {
    return { AUTO_OFF };
}
Op Commit () {
    return { COMMIT };
}

Bytes CrashPattern (unsigned size, unsigned seed) {
    Bytes b(size);
    for (unsigned i = 0; i < size; ++i)
        b[i] = (u8)(seed * 37 + i * 11 + (i >> 9) * 5);
    return b;
}

// Runs the setup, then the script, recording the committed states and the
// disk events each commit spans; then rebuilds the disk at every event
// point with several choices of the unflushed sector pieces kept.
class CrashRun {
public:
    struct Committed {
        size_t                  endEvent;   // events of this commit end here
        TestArc::ArchiveContent content;
        bool                    definite;   // false: a failed commit whose header may have reached the disk
    };

    TestDisk                                                 disk;
    ExeArchive *                                             arc = nullptr;
    std::map<FileId, std::shared_ptr<TestArc::FileContent>>  files;
    std::vector<Committed>                                   commits;
    Bytes                                                    start;
    bool                                                     autoCommit = true;
    unsigned                                                 seed = 1;

    unsigned imagesChecked = 0;
    unsigned pointsChecked = 0;

    TestArc::ArchiveContent Model () const {
        TestArc::ArchiveContent content;
        for (auto & f : files)
            content[f.first] = *f.second;
        return content;
    }

    void Apply (const Op & op) {
        switch (op.kind) {
            case STORE: {
                Bytes data = CrashPattern(op.size, ++seed);
                disk.failFlush = op.failFlush ? disk.flushes + op.failFlush : 0;
                ASSERT_TRUE(ExeArchiveWriteStream(arc, op.id, op.stream, data.data(), op.size, 0));
                disk.failFlush = 0;
                if (autoCommit) {
                    ASSERT_EQ(op.failFlush != 0, ExeArchiveIsDirty(arc));
                }
                if (!files.count(op.id))
                    files[op.id] = std::make_shared<TestArc::FileContent>();
                (*files[op.id])[op.stream] = { data, 0 };
                break;
            }
            case REMOVE:
                ASSERT_EQ(files.count(op.id) != 0, ExeArchiveRemove(arc, op.id));
                files.erase(op.id);
                break;
            case LINK:
                ASSERT_TRUE(ExeArchiveLink(arc, op.id, op.existing));
                files[op.id] = files[op.existing];
                break;
            case AUTO_OFF:
                ExeArchiveSetAutoCommit(arc, 0);
                autoCommit = false;
                break;
            case COMMIT:
                ExeArchiveSetAutoCommit(arc, 0);
                break;
        }
    }

    void Run (const std::vector<Op> & setup, const std::vector<Op> & script) {
        ArcDisk procs = disk.Procs();
        arc           = ExeArchiveOpen(0, true, &procs, nullptr);
        ASSERT_TRUE(arc);
        for (const Op & op : setup)
            Apply(op);
        ASSERT_FALSE(ExeArchiveIsDirty(arc));
        start = disk.image;
        disk.events.clear();
        commits.push_back({ 0, Model(), true });

        for (const Op & op : script) {
            Apply(op);
            if (::testing::Test::HasFatalFailure())
                return;
            if (op.failFlush)
                commits.push_back({ disk.events.size(), Model(), false });
            else if (op.kind == COMMIT || (autoCommit && op.kind != AUTO_OFF)) {
                ASSERT_FALSE(ExeArchiveIsDirty(arc));
                commits.push_back({ disk.events.size(), Model(), true });
            }
        }
        ExeArchiveClose(arc);
        arc = nullptr;
    }

    // Every event point, each with: nothing unflushed kept, all kept, and
    // seeded random choices of sector pieces.
    void CheckCrashes (unsigned randomChoices = 4) {
        std::mt19937 rng(1234);
        size_t       events = disk.events.size();
        for (size_t point = 0; point <= events; ++point) {
            // The commit whose span holds the point: the state before it, or
            // after it, or after a failed commit in between (note 1).
            size_t k = 0;
            while (k < commits.size() && (commits[k].endEvent < point || !commits[k].definite))
                ++k;
            ASSERT_LT(k, commits.size()) << "events after the last commit";
            std::vector<const TestArc::ArchiveContent *> accepted = { &commits[k].content };
            // Once the commit's events are all done, its header is flushed: only "after".
            if (k > 0 && commits[k].endEvent != point)
                for (size_t j = k; j-- > 0; ) {
                    accepted.push_back(&commits[j].content);
                    if (commits[j].definite)
                        break;
                }

            unsigned pieces = disk.UnflushedPieces(point);
            std::vector<std::vector<bool>> choices;
            choices.push_back(std::vector<bool>(pieces, false));
            choices.push_back(std::vector<bool>(pieces, true));
            for (unsigned c = 0; c < randomChoices && pieces > 1; ++c) {
                std::vector<bool> keep(pieces);
                for (unsigned i = 0; i < pieces; ++i)
                    keep[i] = rng() & 1;
                choices.push_back(keep);
            }
            for (const std::vector<bool> & keep : choices) {
                Bytes image = disk.CrashImage(start, point, [&](unsigned piece) { return keep[piece]; });
                CheckImage(image, accepted, point);
                if (::testing::Test::HasFailure())
                    return;
            }
            ++pointsChecked;
        }
    }

    void CheckImage (const Bytes & image, const std::vector<const TestArc::ArchiveContent *> & accepted,
                     size_t point) {
        ++imagesChecked;
        // The test's own reader: every rule of the format, and every stored check.
        TestArc::Image read;
        std::string    why;
        ASSERT_TRUE(TestArc::Read(image, &read, &why)) << "crash before event " << point << ": " << why;
        bool match = false;
        for (const TestArc::ArchiveContent * content : accepted)
            match |= read.content == *content;
        ASSERT_TRUE(match) << "crash before event " << point << ": neither the state before nor after the commit";

        // The engine reopens it, without a repair (note 1), and reads what the reader read.
        TestDisk     reopened(image);
        ArcDisk      procs = reopened.Procs();
        ExeArchive * again = ExeArchiveOpen(reopened.Length(), true, &procs, nullptr);
        ASSERT_TRUE(again) << "crash before event " << point;
        for (auto & file : read.content) {
            for (auto & stream : file.second) {
                unsigned index, extra;
                u32      size;
                ASSERT_TRUE(ExeArchiveGetStreamInfo(again, file.first, stream.first, &index, &size, &extra));
                ASSERT_EQ(stream.second.bytes.size(), size);
                if (!size)
                    continue;
                Bytes got(size);
                u32   crc;
                ASSERT_TRUE(ExeArchiveReadStream(again, index, got.data(), &crc));
                ASSERT_EQ(stream.second.bytes, got) << "crash before event " << point;
            }
        }
        // A reopened archive takes new data without harm to the old (note 2).
        Bytes more = CrashPattern(700, 99);
        ASSERT_TRUE(ExeArchiveWriteStream(again, 0x7FFFFFFF, 0, more.data(), 700, 0));
        ExeArchiveClose(again);
        TestArc::Image after;
        ASSERT_TRUE(TestArc::Read(reopened.image, &after, &why)) << why;
        after.content.erase(0x7FFFFFFF);
        ASSERT_TRUE(after.content == read.content) << "crash before event " << point;
    }
};

std::vector<Op> Files (FileId first, unsigned count, unsigned size) {
    std::vector<Op> ops;
    for (unsigned i = 0; i < count; ++i)
        ops.push_back(Store(first + i, size + i * 300));
    return ops;
}

void RunScript (const std::vector<Op> & setup, const std::vector<Op> & script, unsigned minPoints) {
    CrashRun run;
    run.Run(setup, script);
    if (::testing::Test::HasFatalFailure())
        return;
    run.CheckCrashes();
    EXPECT_GE(run.pointsChecked, minPoints);
}

} // namespace

TEST(ArcCrash, Store) {
    RunScript({},
              { Store(1, 100), Store(2, 3000), Store(1, 40, 2), Store(3, 0), Store(4, 513), Store(2, 9000, 255) },
              30);
}

TEST(ArcCrash, Replace) {
    // Replacements free blocks that later stores want: none may be taken
    // before the commit that stopped naming them is on the medium (note 2).
    RunScript(Files(1, 4, 1000),
              { Store(1, 5000), Store(5, 1000), Store(2, 200), Store(6, 1300), Store(1, 100), Store(7, 5000),
                Store(3, 1600, 1), Store(3, 1600, 1) },
              40);
}

TEST(ArcCrash, Remove) {
    RunScript(Files(1, 5, 700),
              { Remove(2), Store(6, 1000), Remove(5), Store(7, 1900), Remove(1), Remove(3), Store(8, 400),
                Remove(4) },
              40);
}

TEST(ArcCrash, Link) {
    RunScript(Files(1, 3, 900),
              { Link(10, 1), Link(11, 1), Link(2, 3), Store(10, 2500), Remove(1), Remove(11), Link(12, 10),
                Remove(10), Store(13, 800), Link(3, 12) },
              40);
}

TEST(ArcCrash, BatchedCommits) {
    RunScript(Files(1, 4, 600),
              { AutoOff(), Store(5, 2000), Remove(1), Link(6, 2), Store(2, 50), Commit(), Store(7, 1200),
                Remove(6), Store(3, 3000, 4), Commit(), Remove(2), Remove(3), Commit() },
              20);
}

TEST(ArcCrash, FailedCommits) {
    // A commit whose flush fails stops (before its header, or with the
    // header's fate unknown); the next one must still leave a whole archive
    // (note 1), and what the stopped commit freed stays out of reach (note 2).
    RunScript(Files(1, 3, 800),
              { StoreFailing(4, 1500, 1), Store(5, 600), Remove(1), StoreFailing(6, 2000, 2), Store(2, 3000),
                StoreFailing(2, 100, 1), StoreFailing(7, 700, 2), Store(8, 1000), Remove(2) },
              40);
}

TEST(ArcCrash, RandomMix) {
    std::mt19937    rng(99);
    std::vector<Op> script;
    std::set<FileId> present;
    for (int i = 0; i < 40; ++i) {
        FileId id = 1 + rng() % 12;
        switch (rng() % 5) {
            case 0:
            case 1:
                script.push_back(Store(id, rng() % 4000, rng() % 3 ? 0 : 1 + rng() % 2));
                present.insert(id);
                break;
            case 2:
                if (present.count(id)) {
                    script.push_back(Remove(id));
                    present.erase(id);
                }
                break;
            case 3: {
                FileId existing = 1 + rng() % 12;
                if (present.count(existing) && existing != id) {
                    script.push_back(Link(id, existing));
                    present.insert(id);
                }
                break;
            }
            case 4:
                script.push_back(Store(id, 1 + rng() % 600));
                present.insert(id);
                break;
        }
    }
    RunScript({}, script, 100);
}
