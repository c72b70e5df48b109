// FrameRelationTest: child codes and names, child and depth order, popups, ancestry and effective state.
#include "FrameTestFixture.h"

#include <algorithm>

namespace {

class FrameRelationTest : public FrameSystemTest {
protected:
    // The names of the parent's children walked by a first and a next relation code.
    static std::string Walk (FrameId parent, u32 first, u32 next) {
        std::string out;
        for (FrameId id = FrameGetRelative(parent, first, 0); id; id = FrameGetRelative(parent, next, id))
            out += (out.empty() ? "" : " ") + FrameScriptName(id);
        return out;
    }
    // The activation messages since the last call.
    static std::string TakeActivations () {
        std::string out;
        for (const std::string & entry : FrameScripts().log) {
            if (entry.find(":2(") != std::string::npos)
                out += (out.empty() ? "" : " ") + entry;
        }
        FrameScripts().log.clear();
        return out;
    }
};

TEST_F(FrameRelationTest, DepthKeysSortStablyAndBothWaysWalk) {
    In([] {
        FrameId p = Make("p");
        FrameId x = Make("x", p);
        FrameSetDepth(x, 1);
        FrameId y = Make("y", p);
        FrameSetDepth(y, -1);
        FrameId z = Make("z", p);
        FrameSetDepth(z, 1);
        EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), "y x z");
        EXPECT_EQ(Walk(p, FRAME_REL_LAST_DEPTH, FRAME_REL_PREV_DEPTH), "z x y");
        EXPECT_EQ(Walk(p, FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD), "x y z") << "child order keeps creation";
        EXPECT_EQ(Walk(p, FRAME_REL_LAST_CHILD, FRAME_REL_PREV_CHILD), "z y x");
        // A moved key goes after its equals; an unchanged key moves nothing.
        FrameSetDepth(y, 1);
        EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), "x z y");
        FrameSetDepth(x, 1);
        EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), "x z y");
        EXPECT_ASSERTION(FrameGetRelative(p, 8, 0), "No valid case for switch variable 'relation'");
    });
}

// Each step creates a child (at key 0) or sets a child's key. The expected depth order is worked out apart from the
// list: a frame's place is fixed by its key and, among equal keys, by when it last took its key (its creation, or
// the last call that changed its key), earliest first.
TEST_F(FrameRelationTest, DepthOrderOfCreationsAndKeyChangesTable) {
    struct Step {
        const char * name;
        bool         create;
        i32          depth;     // set, unless the step creates
    };
    struct Case {
        const char *      name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "all at key 0 keep creation order", { { "a", true, 0 }, { "b", true, 0 }, { "c", true, 0 } } },
        { "new children go after the 0s, before higher keys",
          { { "a", true, 0 }, { "a", false, 2 }, { "b", true, 0 }, { "c", true, 0 }, { "d", true, 0 } } },
        { "new children go after lower keys",
          { { "a", true, 0 }, { "a", false, -3 }, { "b", true, 0 }, { "b", false, -3 }, { "c", true, 0 } } },
        { "equal keys in the order they were taken",
          { { "a", true, 0 }, { "b", true, 0 }, { "c", true, 0 }, { "d", true, 0 }, { "c", false, 5 },
            { "a", false, 5 }, { "d", false, 5 }, { "b", false, 1 }, { "e", true, 0 } } },
        { "an unchanged key keeps the place",
          { { "a", true, 0 }, { "a", false, 1 }, { "b", true, 0 }, { "b", false, 1 }, { "a", false, 1 },
            { "c", true, 0 } } },
        { "back to 0 goes after the other 0s",
          { { "a", true, 0 }, { "b", true, 0 }, { "a", false, 4 }, { "c", true, 0 }, { "a", false, 0 },
            { "d", true, 0 } } },
        { "mixed keys, each side of every new child",
          { { "a", true, 0 }, { "a", false, 7 }, { "b", true, 0 }, { "b", false, -1 }, { "c", true, 0 },
            { "c", false, 7 }, { "d", true, 0 }, { "e", true, 0 }, { "e", false, -1 }, { "f", true, 0 },
            { "d", false, 3 }, { "g", true, 0 }, { "h", true, 0 }, { "h", false, 7 } } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        struct Taken {
            std::string name;
            i32         depth;
            unsigned    when;
        };
        std::vector<Taken> expected;
        In([&] {
            FrameId                        p = Make("p");
            std::map<std::string, FrameId> ids;
            unsigned                       when = 0;
            for (const Step & step : c.steps) {
                ++when;
                if (step.create) {
                    ids[step.name] = Make(step.name, p);
                    expected.push_back({ step.name, 0, when });
                    continue;
                }
                FrameSetDepth(ids[step.name], step.depth);
                for (Taken & taken : expected) {
                    if (taken.name == step.name && taken.depth != step.depth)
                        taken = { step.name, step.depth, when };
                }
            }
            std::sort(expected.begin(), expected.end(), [] (const Taken & a, const Taken & b) {
                return a.depth != b.depth ? a.depth < b.depth : a.when < b.when;
            });
            std::string order, reverse;
            for (const Taken & taken : expected)
                order += (order.empty() ? "" : " ") + taken.name;
            for (size_t i = expected.size(); i--;)
                reverse += (reverse.empty() ? "" : " ") + expected[i].name;
            EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), order);
            EXPECT_EQ(Walk(p, FRAME_REL_LAST_DEPTH, FRAME_REL_PREV_DEPTH), reverse);
            FrameDestroy(p);
        });
    }
}

// A child created during a walk of the depth order, at the key of the frame just visited, comes after it and is
// reached; one at a lower key is not.
TEST_F(FrameRelationTest, ADepthWalkReachesAChildCreatedAtTheVisitedKey) {
    In([] {
        FrameId p = Make("p");
        FrameId a = Make("a", p);
        FrameId b = Make("b", p);
        FrameSetDepth(b, 1);
        FrameRelation marker;
        FrameRelationMarkerInit(&marker);
        std::string visited;
        for (Frame * frame = FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_FIRST_DEPTH); frame;
             frame         = FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_NEXT_DEPTH)) {
            std::string name = FrameScriptName(frame->msg.m_id);
            visited += (visited.empty() ? "" : " ") + name;
            if (frame->msg.m_id == a)
                Make("n", p);
            if (frame->msg.m_id == b) {
                FrameSetDepth(Make("low", p), -1);
            }
        }
        EXPECT_EQ(visited, "a n b");
        EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), "low a n b");
        FrameDestroy(p);
    });
}

TEST_F(FrameRelationTest, ReorderTable) {
    struct Case {
        const char * name;
        u32          placement;
        const char * frame;
        const char * sibling;   // null: none
        const char * order;
    };
    const Case cases[] = {
        { "before nothing: last", FRAME_PLACE_BEFORE, "a", nullptr, "b c a" },
        { "after nothing: first", FRAME_PLACE_AFTER, "c", nullptr, "c a b" },
        { "after a sibling", FRAME_PLACE_AFTER, "a", "b", "b a c" },
        { "before a sibling", FRAME_PLACE_BEFORE, "c", "a", "c a b" },
        { "another placement does nothing", 2, "a", "c", "a b c" },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId                        p = Make("p");
            std::map<std::string, FrameId> ids;
            for (const char * name : { "a", "b", "c" })
                ids[name] = Make(name, p);
            FrameReorder(ids[c.frame], c.placement, c.sibling ? ids[c.sibling] : 0);
            EXPECT_EQ(Walk(p, FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD), c.order) << c.name;
            EXPECT_EQ(Walk(p, FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), "a b c") << "depth order stays: " << c.name;
            FrameDestroy(p);
        });
    }
    In([] {
        FrameId p = Make("p");
        FrameId q = Make("q");
        FrameId a = Make("a", p);
        FrameId b = Make("b", q);
        EXPECT_ASSERTION(FrameReorder(a, FRAME_PLACE_AFTER, b), "!sibling || sibling->relation.GetParent() == parent");
        EXPECT_ASSERTION(FrameReorder(a, FRAME_PLACE_AFTER, a), "node != existingNode");
        EXPECT_ASSERTION(FrameReorder(1, FRAME_PLACE_AFTER, 0), "parent");
    });
}

TEST_F(FrameRelationTest, ASecondChildOfOneCodeOrNameIsNotFound) {
    In([] {
        FrameId p      = Make("p");
        FrameId q      = Make("q");
        FrameId first  = Make("first", p, 0, 0, 4, L"Button");
        FrameId second = Make("second", p, 0, 0, 4, L"BUTTON");
        FrameId other  = Make("other", q, 0, 0, 4, L"button");
        u32     hash   = StrHashI(L"button");
        EXPECT_EQ(FrameGetChild(p, 4), first);
        EXPECT_EQ(FrameGetChild(q, 4), other);
        EXPECT_EQ(FrameGetChild(p, 5), 0u);
        EXPECT_EQ(FrameFindChildByHash(FrameLookup(p), hash), FrameLookup(first));
        EXPECT_EQ(FrameFindChildByHash(FrameLookup(q), hash), FrameLookup(other)) << "another parent may use the name";
        EXPECT_EQ(FrameGetChildCode(second), 4);
        // Once the first is gone its code finds the second; its name nobody.
        FrameDestroy(first);
        EXPECT_EQ(FrameGetChild(p, 4), second);
        EXPECT_EQ(FrameFindChildByHash(FrameLookup(p), hash), nullptr);
    });
}

TEST_F(FrameRelationTest, AncestryTable) {
    In([] {
        FrameId a  = Make("a");
        FrameId a1 = Make("a1", a);
        FrameId a2 = Make("a2", a1);
        FrameId b  = Make("b");
        struct Case {
            FrameId frame, other;
            bool    expected;
        };
        const Case cases[] = {
            { a, a, true }, { a, a2, true }, { a1, a2, true }, { a2, a, false },
            { b, a2, false }, { 1, a2, true }, { a, 0, false },
        };
        for (const Case & c : cases)
            EXPECT_EQ(FrameIsAncestor(c.frame, c.other), c.expected) << c.frame << " over " << c.other;
    });
}

TEST_F(FrameRelationTest, ThePopupActivationRule) {
    In([] {
        // A popup takes its place before its classes take messages, and is the
        // last then: appearing tells nobody, so a tooltip does not deactivate an open list.
        FrameId d = Make("d", 0, 0, FRAME_STYLE_POPUP);
        EXPECT_EQ(TakeActivations(), "");
        FrameId t = Make("t", 0, 0, FRAME_STYLE_POPUP, FRAME_CODE_TOOLTIP);
        EXPECT_EQ(TakeActivations(), "");
        FrameId g = Make("g", 0, 0, FRAME_STYLE_POPUP, FRAME_CODE_DRAG);
        EXPECT_EQ(TakeActivations(), "");
        // A click inside the dialog: it stays below the tooltip and drag frames.
        FrameActivate(Make("in", d));
        EXPECT_EQ(TakeActivations(), "t:2(0) d:2(1)");
        // A new dialog goes above d, below the drag frame.
        FrameId e = Make("e", 0, 0, FRAME_STYLE_POPUP);
        EXPECT_EQ(TakeActivations(), "");
        // Destroying the active popup tells it, then activates the one below it.
        FrameDestroy(t);
        EXPECT_EQ(TakeActivations(), "t:2(0) g:2(1)");
        FrameDestroy(g);
        EXPECT_EQ(TakeActivations(), "g:2(0) e:2(1)");
        FrameDestroy(e);
        EXPECT_EQ(TakeActivations(), "e:2(0) d:2(1)");
        // Outside every popup: the active one is deactivated, none activated.
        FrameActivate(Make("plain"));
        EXPECT_EQ(TakeActivations(), "d:2(0)");
        FrameDestroy(d);
        EXPECT_EQ(TakeActivations(), "d:2(0)") << "the last popup leaves none to activate";
    });
}

TEST_F(FrameRelationTest, TheTooltipStaysAboveAReactivatedDialogAndTheDragFrameJustBelow) {
    In([] {
        FrameId d  = Make("d", 0, 0, FRAME_STYLE_POPUP);
        FrameId d2 = Make("d2", 0, 0, FRAME_STYLE_POPUP);
        FrameId t  = Make("t", 0, 0, FRAME_STYLE_POPUP, FRAME_CODE_TOOLTIP);
        FrameId g  = Make("g", 0, 0, FRAME_STYLE_POPUP, FRAME_CODE_DRAG);
        FrameActivate(d);
        EXPECT_EQ(TakeActivations(), "t:2(0) d:2(1)");
        // The order is read from who is deactivated: the active popup is the last.
        FrameActivate(d2);
        EXPECT_EQ(TakeActivations(), "t:2(0) d2:2(1)") << "the tooltip stayed on top";
        FrameDestroy(t);
        EXPECT_EQ(TakeActivations(), "t:2(0) g:2(1)") << "the drag frame was right below the tooltip";
        FrameDestroy(g);
        EXPECT_EQ(TakeActivations(), "g:2(0) d2:2(1)") << "then the dialog activated last";
        // The rule is checked when the classes are installed, before the frame joins either list.
        Frame * both = FrameLookup(Make("both"));
        both->style |= FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY;
        EXPECT_ASSERTION(FrameRelationClassesInstalled(both), "A frame cannot be both a popup and an overlay.");
        both->style = 0;
    });
}

TEST_F(FrameRelationTest, WhatTheOtherFramePartsWalk) {
    In([] {
        FrameId p = Make("p");
        FrameId a = Make("a", p);
        FrameId b = Make("b", p);
        FrameId c = Make("c", p);
        FrameSetDepth(b, 3);
        // Depth order a c b; child order a b c.
        struct Case {
            FrameId     from;
            u32         relation;
            const char * expected;
            bool        layerChanged;
        };
        const Case cases[] = {
            { a, FRAME_REL_NEXT_DEPTH, "c", false }, { c, FRAME_REL_NEXT_DEPTH, "b", true },
            { b, FRAME_REL_NEXT_DEPTH, "", false },  { b, FRAME_REL_PREV_DEPTH, "c", true },
            { a, FRAME_REL_NEXT_CHILD, "b", true },  { c, FRAME_REL_PREV_CHILD, "b", true },
            { a, FRAME_REL_PREV_CHILD, "", false },
        };
        for (const Case & k : cases) {
            bool    changed = !k.layerChanged;
            Frame * found   = FrameRelationSiblingRelative(FrameLookup(k.from), k.relation, &changed);
            EXPECT_EQ(found ? FrameScriptName(found->msg.m_id) : "", k.expected) << FrameScriptName(k.from) << " " << k.relation;
            EXPECT_EQ(changed, k.layerChanged) << FrameScriptName(k.from) << " " << k.relation;
        }
        bool changed;
        EXPECT_ASSERTION(FrameRelationSiblingRelative(nullptr, FRAME_REL_NEXT_CHILD, &changed), "sibling");
        EXPECT_ASSERTION(FrameRelationSiblingRelative(FrameLookup(a), FRAME_REL_NEXT_CHILD, nullptr), "layerChanged");

        FrameId o1 = Make("o1", 0, 0, FRAME_STYLE_OVERLAY);
        FrameId u1 = Make("u1", 0, 0, FRAME_STYLE_POPUP);
        FrameId u2 = Make("u2", 0, 0, FRAME_STYLE_POPUP);
        FrameId o2 = Make("o2", a, 0, FRAME_STYLE_OVERLAY);
        FrameActivate(u1);
        TArray<Frame *> overlays, popups;
        FrameRelationCollectOverlays(&overlays);
        FrameRelationCollectPopups(&popups);
        ASSERT_EQ(overlays.Count(), 2u);
        EXPECT_EQ(overlays[0], FrameLookup(o1));
        EXPECT_EQ(overlays[1], FrameLookup(o2));
        ASSERT_EQ(popups.Count(), 2u);
        EXPECT_EQ(popups[0], FrameLookup(u2));
        EXPECT_EQ(popups[1], FrameLookup(u1)) << "the activated one last";
        EXPECT_ASSERTION(FrameRelationCollectPopups(nullptr), "array");
        FrameDestroy(o2);
        overlays.SetCount(0);
        FrameRelationCollectOverlays(&overlays);
        EXPECT_EQ(overlays.Count(), 1u) << "a destroyed overlay leaves";

        EXPECT_TRUE(FrameRelationInSubtree(FrameLookup(a), FrameLookup(p)));
        EXPECT_TRUE(FrameRelationInSubtree(FrameLookup(p), FrameLookup(p)));
        EXPECT_FALSE(FrameRelationInSubtree(FrameLookup(p), FrameLookup(a)));
        EXPECT_FALSE(FrameRelationInSubtree(FrameLookup(u1), FrameLookup(p)));
    });
}

TEST_F(FrameRelationTest, AMarkerWalkSurvivesHandlersThatChangeTheList) {
    struct Case {
        const char * name;
        u32          first, step;
        const char * destroyAt;     // the frame whose visit destroys ...
        const char * destroy;       // ... this one
        const char * addAt;         // the frame whose visit adds "n" at the end of both orders
        const char * visited;
    };
    const Case cases[] = {
        { "forward, nothing changes", FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD, "", "", "", "a b c d" },
        { "the visited frame dies", FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD, "b", "b", "", "a b c d" },
        { "the next frame dies", FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD, "b", "c", "", "a b d" },
        { "a frame added meanwhile is reached", FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD, "", "", "c", "a b c d n" },
        { "backward in depth", FRAME_REL_LAST_DEPTH, FRAME_REL_PREV_DEPTH, "c", "c", "", "d c b a" },
        { "forward in depth", FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH, "a", "d", "", "a b c" },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId                        p = Make("p");
            std::map<std::string, FrameId> ids;
            for (const char * name : { "a", "b", "c", "d" })
                ids[name] = Make(name, p);
            FrameRelation marker;
            FrameRelationMarkerInit(&marker);
            std::string visited;
            for (Frame * frame = FrameRelationMarkerStep(FrameLookup(p), &marker, c.first); frame;
                 frame         = FrameRelationMarkerStep(FrameLookup(p), &marker, c.step)) {
                std::string name = FrameScriptName(frame->msg.m_id);
                visited += (visited.empty() ? "" : " ") + name;
                if (name == c.destroyAt)
                    FrameDestroy(ids[c.destroy]);
                if (name == c.addAt)
                    Make("n", p);
                // Walks that skip the marker see the children as they are.
                EXPECT_NE(FrameGetRelative(p, FRAME_REL_FIRST_CHILD, 0), 0u);
            }
            EXPECT_EQ(visited, c.visited) << c.name;
            EXPECT_FALSE(marker.m_childLink.IsLinked()) << c.name;
            EXPECT_FALSE(marker.m_depthLink.IsLinked()) << c.name;
            FrameDestroy(p);
        });
    }
    In([] {
        EXPECT_ASSERTION(FrameRelationMarkerStep(FrameLookup(1), nullptr, FRAME_REL_FIRST_CHILD), "marker");
    });
}

TEST_F(FrameRelationTest, ATreeStepGivesTheNeighboursInEitherDirectionTheStyleTheStateAndTheClass) {
    In([] {
        FrameId p = Make("p");
        FrameId x = Make("x", p, 1, FRAME_STYLE_DISABLED);
        FrameId y = Make("y", p, 2, FRAME_STYLE_HIDDEN);
        FrameId z = Make("z", p, 1);
        FrameId k = Make("k", y);
        // A marker standing among the children is no neighbour.
        FrameRelation marker;
        FrameRelationMarkerInit(&marker);
        ASSERT_EQ(FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_FIRST_CHILD), FrameLookup(x));
        auto walk = [] (FrameId parent, bool backward) {
            FrameTreeStep step;
            FrameGetTreeStep(parent, backward, nullptr, &step);
            std::string out;
            for (FrameId id = step.child; id; id = step.sibling) {
                FrameGetTreeStep(id, backward, nullptr, &step);
                out += (out.empty() ? "" : " ") + FrameScriptName(id);
            }
            return out;
        };
        EXPECT_EQ(walk(p, false), "x y z");
        EXPECT_EQ(walk(p, true), "z y x");
        FrameTreeStep step;
        FrameGetTreeStep(y, false, s_frameScriptProcs[2], &step);
        EXPECT_EQ(step.child, k);
        EXPECT_EQ(step.sibling, z);
        EXPECT_TRUE(step.hasClass);
        EXPECT_TRUE(step.style & FRAME_STYLE_HIDDEN);
        EXPECT_TRUE(step.state & FRAME_STATE_HIDDEN);
        EXPECT_FALSE(step.state & FRAME_STATE_DISABLED);
        FrameGetTreeStep(y, true, s_frameScriptProcs[1], &step);
        EXPECT_EQ(step.child, k);
        EXPECT_EQ(step.sibling, x);
        EXPECT_FALSE(step.hasClass);
        FrameGetTreeStep(x, true, s_frameScriptProcs[1], &step);
        EXPECT_EQ(step.child, 0u);
        EXPECT_EQ(step.sibling, 0u);
        EXPECT_TRUE(step.hasClass);
        EXPECT_TRUE(step.state & FRAME_STATE_DISABLED);
        FrameGetTreeStep(FrameGetParent(p), false, nullptr, &step);
        EXPECT_EQ(step.sibling, 0u) << "the root has no siblings";
        FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_NEXT_CHILD);
        FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_NEXT_CHILD);
        FrameRelationMarkerStep(FrameLookup(p), &marker, FRAME_REL_NEXT_CHILD);
        EXPECT_FALSE(marker.m_childLink.IsLinked());
        FrameDestroy(p);
    });
}

TEST_F(FrameRelationTest, EffectiveStateStopsAtPopups) {
    In([] {
        FrameId outer     = Make("outer", 0, 0, FRAME_STYLE_DISABLED);
        FrameId popup     = Make("popup", outer, 0, FRAME_STYLE_POPUP);
        FrameId inside    = Make("inside", popup);
        FrameId plain     = Make("plain", outer);
        FrameId offPopup  = Make("offPopup", 0, 0, FRAME_STYLE_POPUP | FRAME_STYLE_DISABLED);
        FrameId offInside = Make("offInside", offPopup);
        FrameId hidden    = Make("hidden", 0, 0, FRAME_STYLE_HIDDEN);
        FrameId below     = Make("below", hidden);
        EXPECT_TRUE(FrameIsEffectivelyEnabled(FrameLookup(inside)));
        EXPECT_FALSE(FrameIsEffectivelyEnabled(FrameLookup(plain)));
        EXPECT_FALSE(FrameIsEffectivelyEnabled(FrameLookup(offInside)));
        EXPECT_FALSE(FrameIsEffectivelyVisible(FrameLookup(below)));
        EXPECT_TRUE(FrameIsEffectivelyVisible(FrameLookup(inside)));
    });
}

}  // namespace
