// ChCliBase: the character base object: one per character agent, its equipment, status and flags, and the controlled character's path, facing and turning.
#include "Game/Char/Cli/ChCliBase.h"
#include "Game/Char/Cli/ChCliBaseForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Item/ItemCli.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#define CHAR_BASE_PI 3.14159265358979f

// Broadcasts to the windows.
#define UI_MSG_OBJECTIVES_CLEARED 0x10000013u
#define UI_MSG_CONTROLLED_CHANGED 0x10000021u
#define UI_MSG_MOVEMENT_STOPPED   0x1000004Fu

// The turning message the server hears the controlled character's turns by.
#define CHAR_BASE_MSG_TURN 64u

// A knot at most this walking distance from the start is where the
// character already stands.
#define CHAR_BASE_KNOT_NEAR 1.0f
// The search limit of a walk to a clicked position.
#define CHAR_BASE_TRACE_LIMIT 10000.0f
// A keyboard direction this close (squared) to the current one keeps the
// engine's facing as it is.
#define CHAR_BASE_DIR_CHANGE_SQ 0.0003f
// Walking speed never drops below this fraction when the path bends away
// from the keys' direction.
#define CHAR_BASE_MIN_SPEED 0.33f

//============================================================================
// Hooks and test seams
//============================================================================
static CharCliBaseHooks s_hooks;

void CharCliBaseSetHooks (const CharCliBaseHooks * hooks) {
    if (hooks)
        s_hooks = *hooks;
    else
        s_hooks = CharCliBaseHooks{};
}

static CharCliBaseSendProc s_sendForTest;
static CharCliBaseWalk     s_walkForTest;

void CharCliBaseSetSendForTest (CharCliBaseSendProc proc) {
    s_sendForTest = proc;
}

void CharCliBaseSetWalkForTest (const CharCliBaseWalk * walk) {
    if (walk)
        s_walkForTest = *walk;
    else
        s_walkForTest = CharCliBaseWalk{};
}

static u32 HostControlledPlayerId () {
    return s_hooks.getControlledPlayerId ? s_hooks.getControlledPlayerId() : 0;
}

static CCharCliBase * HostControlledChar () {
    return s_hooks.getControlledChar ? s_hooks.getControlledChar() : nullptr;
}

static void HostSetControlledChar (CCharCliBase * object) {
    if (s_hooks.setControlledChar)
        s_hooks.setControlledChar(object);
}

static u32 HostOwnTeamToken () {
    return s_hooks.getOwnTeamToken ? s_hooks.getOwnTeamToken() : 0;
}

static void HostResetCachedPosition () {
    if (s_hooks.resetCachedPosition)
        s_hooks.resetCachedPosition();
}

static bool HostIsMinion (AgentId agent) {
    return s_hooks.isMinion ? s_hooks.isMinion(agent) : false;
}

static bool HostIsOnGameMap () {
    return s_hooks.isOnGameMap ? s_hooks.isOnGameMap() : false;
}

//============================================================================
// Walking queries and the game connection
//============================================================================
static void WalkTrace (const MapPoint & start, const float movement[2], unsigned * count, MapPoint * knots) {
    if (s_walkForTest.trace) {
        s_walkForTest.trace(start, movement, CHAR_BASE_TRACE_KNOTS, count, knots);
        return;
    }
    // Sliding along what it meets, as a character walks.
    MapPathTrace(start, Vec2{ movement[0], movement[1] }, 0, CHAR_BASE_TRACE_KNOTS, count, knots);
}

static void WalkTraceTo (const MapPoint & start, const MapPoint & target, unsigned * count, MapPoint * knots) {
    if (s_walkForTest.traceTo) {
        s_walkForTest.traceTo(start, target, CHAR_BASE_TRACE_KNOTS, count, knots);
        return;
    }
    MapPathTraceTo(start, target, CHAR_BASE_TRACE_LIMIT, CHAR_BASE_TRACE_KNOTS, count, knots);
}

static float WalkDistance (const MapPoint & a, const MapPoint & b) {
    if (s_walkForTest.distance)
        return s_walkForTest.distance(a, b);
    return MapPathDistance(a, b, CHAR_BASE_KNOT_NEAR, false);
}

// Commands are reachable while a game connection may be gone already: with
// none, the turn is not sent (the message layer would assert on it).
static bool SendTurn (float angle, float speed) {
    CharCliSendMsg64 record;
    record.id = CHAR_BASE_MSG_TURN;
    memcpy(&record.f1, &angle, sizeof(record.f1));
    memcpy(&record.f2, &speed, sizeof(record.f2));
    if (s_sendForTest) {
        s_sendForTest(sizeof(record), &record);
        return true;
    }
    MsgConn * conn = GcGetGameConn();
    if (!conn)
        return false;
    MsgConnSend(conn, sizeof(record), &record);
    return true;
}

//============================================================================
// Helpers
//============================================================================
static void EmptyKnot (MapPoint * knot) {
    *knot = MapPoint{ HUGE_VALF, HUGE_VALF, 0, 0 };
}

static bool KnotIsSet (const MapPoint & knot) {
    return !(knot.x == HUGE_VALF && knot.y == HUGE_VALF);
}

// The unit vector from a to b; (0, 0) when they coincide.
static void UnitTowards (float out[2], float ax, float ay, float bx, float by) {
    float dx = bx - ax;
    float dy = by - ay;
    float d2 = dx * dx + dy * dy;
    if (!(d2 > 0.0f)) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        return;
    }
    float r = MathRecipSqrtFast(d2);
    out[0]  = dx * r;
    out[1]  = dy * r;
}

static float SpeedFactorOf (u32 movementType) {
    if (movementType >= 1 && movementType <= 3)
        return 1.0f;
    if (movementType >= 4 && movementType <= 6)
        return 0.66f;
    return 0.75f;
}

static u32 Now () {
    return AgentGetTime();
}

static void TimerProc (AgTimer * timer) {
    CharCliBaseTimer * entry = (CharCliBaseTimer *)timer;
    entry->owner->OnTimer();
}

// Drops the leading knots where the character already stands; the count left.
static unsigned DropNearKnots (const MapPoint & start, unsigned count, MapPoint * knots) {
    unsigned first = 0;
    while (first < count && knots[first].plane == start.plane &&
           WalkDistance(start, knots[first]) <= CHAR_BASE_KNOT_NEAR)
        ++first;
    if (first)
        memmove(knots, knots + first, (count - first) * sizeof(MapPoint));
    return count - first;
}

//============================================================================
// Construction
//============================================================================
CCharCliBase::CCharCliBase (AgentId agent, u32 classId_)
    : m_timer{}, m_agent(agent), classId(classId_), classOverride(0), eventValue(0), props{},
      weaponKind(ITEM_TYPES), facing{ 0, 0 }, moveDir{ 0, 0 }, movementType(1), facingMode(1), m_flags(0),
      pathSequence(0), speedFactor(1.0f), targetPosition{ HUGE_VALF, HUGE_VALF, 0, 0 }, steer(0), sentAngle(0),
      sentSpeed(0), status(0), timerBits(0), timerDue{ 0, 0 }, interactTime(0), inputTime(0), value(0) {
    m_timer.timer.onTimer  = TimerProc;
    m_timer.timer.orderKey = agent;
    m_timer.owner          = this;
    EmptyPath();
    u32 flags = 0;
    if (s_hooks.getPoolFlags && s_hooks.getPoolFlags(agent, &flags))
        status = flags;
    if (s_hooks.objectList) {
        if (TList<CCharCliBase> * list = s_hooks.objectList()) {
            ASSERT_TEXT(list->LinkOffset() == offsetof(CCharCliBase, link), "list->LinkOffset() == offsetof(link)");
            list->LinkTail(this);
        }
    }
}

CCharCliBase::~CCharCliBase () {
    AgTimerDestroy(&m_timer.timer);
    link.Unlink();
}

void CCharCliBase::EmptyPath () {
    for (MapPoint & knot : m_path)
        EmptyKnot(&knot);
}

//============================================================================
// Movement
//============================================================================
// The rest of a trace after the knot being walked to; the entries after them empty.
static void FillPath (CCharCliBase * object, unsigned count, const MapPoint * knots) {
    unsigned index = 0;
    for (; index < count; ++index) {
        ASSERT_TEXT(index < CHAR_BASE_PATH_KNOTS, "index < arrsize(m_path)");
        object->m_path[index] = knots[index];
    }
    for (; index < CHAR_BASE_PATH_KNOTS; ++index)
        EmptyKnot(&object->m_path[index]);
}

static void MovementDone (CCharCliBase * object) {
    ASSERT_TEXT(object == HostControlledChar(), "this == context->playerControlledChar");
    HostResetCachedPosition();
}

bool CCharCliBase::MoveInDirection (const MapPoint & start, const float direction[2], const float movement[2],
                                    u32 type) {
    ASSERT_TEXT(type >= 1 && type <= 8, "movementType >= 1 && movementType <= 8");
    if ((status & (CHAR_STATUS_NO_MOVEMENT | CHAR_STATUS_DEAD)) || (m_flags & CHAR_BASE_FLAG_MOVE_LOCKED)) {
        AgentTrackReset(m_agent);
        MovementDone(this);
        return true;
    }
    MapPoint knots[CHAR_BASE_TRACE_KNOTS];
    unsigned count = 0;
    WalkTrace(start, movement, &count, knots);
    if (count > CHAR_BASE_TRACE_KNOTS)
        count = CHAR_BASE_TRACE_KNOTS;
    count = DropNearKnots(start, count, knots);
    if (!count)
        return false;

    float dx = direction[0] - moveDir[0];
    float dy = direction[1] - moveDir[1];
    if (dx * dx + dy * dy >= CHAR_BASE_DIR_CHANGE_SQ || type != movementType) {
        moveDir[0]   = direction[0];
        moveDir[1]   = direction[1];
        movementType = type;
        AgentSetFacing(m_agent, direction, type);
    }

    speedFactor = SpeedFactorOf(type);
    float unit[2];
    UnitTowards(unit, start.x, start.y, knots[0].x, knots[0].y);
    float along = unit[0] * moveDir[0] + unit[1] * moveDir[1] + 0.01f;
    along       = MathMinFloat(along, 1.0f);
    along       = MathMaxFloat(along, CHAR_BASE_MIN_SPEED);

    facingMode = 0;
    ++pathSequence;
    AgentMoveTo(m_agent, knots[0], speedFactor * along, 0, pathSequence);
    FillPath(this, count - 1, knots + 1);
    MovementDone(this);
    return true;
}

bool CCharCliBase::MoveToPosition (const MapPoint & target) {
    MapPoint position;
    AgentGetPosition(&position, m_agent);
    if (target.x != position.x || target.y != position.y) {
        UnitTowards(facing, position.x, position.y, target.x, target.y);
        ScheduleFacingUpdate();
    }
    NoteInput();

    if ((status & CHAR_STATUS_NO_MOVEMENT) || (m_flags & CHAR_BASE_FLAG_MOVE_LOCKED)) {
        AgentTrackReset(m_agent);
        MovementDone(this);
        return true;
    }
    if (WalkDistance(position, target) <= CHAR_BASE_KNOT_NEAR) {
        MovementDone(this);
        return true;
    }

    MapPoint knots[CHAR_BASE_TRACE_KNOTS];
    unsigned count = 0;
    WalkTraceTo(position, target, &count, knots);
    if (count > CHAR_BASE_TRACE_KNOTS)
        count = CHAR_BASE_TRACE_KNOTS;
    count = DropNearKnots(position, count, knots);
    if (!count)
        return false;

    ++pathSequence;
    moveDir[0]   = 0.0f;
    moveDir[1]   = 0.0f;
    speedFactor  = 1.0f;
    movementType = 1;
    facingMode   = 1;
    AgentMoveTo(m_agent, knots[0], 1.0f, 1, pathSequence);
    FillPath(this, count - 1, knots + 1);
    MovementDone(this);
    return true;
}

void CCharCliBase::AdvancePath (u32 sequence) {
    if (sequence != pathSequence || !KnotIsSet(m_path[0])) {
        EmptyPath();
        ScheduleFacingUpdate();
        return;
    }
    float speed = speedFactor;
    if (moveDir[0] != 0.0f || moveDir[1] != 0.0f) {
        float position[2];
        AgentGetPosition2d(position, m_agent);
        float unit[2];
        UnitTowards(unit, position[0], position[1], m_path[0].x, m_path[0].y);
        float along = unit[0] * moveDir[0] + unit[1] * moveDir[1];
        along       = MathMinFloat(MathMaxFloat(along, CHAR_BASE_MIN_SPEED), 1.0f);
        speed       = speedFactor * along;
    }
    ++pathSequence;
    AgentMoveTo(m_agent, m_path[0], speed, facingMode, pathSequence);
    memmove(m_path, m_path + 1, (CHAR_BASE_PATH_KNOTS - 1) * sizeof(MapPoint));
    EmptyKnot(&m_path[CHAR_BASE_PATH_KNOTS - 1]);
}

void CCharCliBase::StopMovement () {
    AgentTrackReset(m_agent);
    EmptyPath();
    NoteInput();
    if (this == HostControlledChar())
        FrameBroadcast(UI_MSG_MOVEMENT_STOPPED, nullptr, nullptr);
}

void CCharCliBase::CancelMoveData () {
    AgentSetMoveData(m_agent, 0);
}

//============================================================================
// Facing and turning
//============================================================================
void CCharCliBase::SetFacing (const float dir[2]) {
    facing[0] = dir[0];
    facing[1] = dir[1];
    ScheduleFacingUpdate();
}

void CCharCliBase::SetAutoFacing (bool on) {
    if (!on) {
        m_flags &= ~(u32)CHAR_BASE_FLAG_AUTO_FACING;
        return;
    }
    m_flags |= CHAR_BASE_FLAG_AUTO_FACING;
    bool suppressed = s_hooks.avManagerIsOptionBit1 ? s_hooks.avManagerIsOptionBit1() : false;
    if (!suppressed)
        ScheduleFacingUpdate();
}

void CCharCliBase::Steer (float x) {
    if (!(m_flags & FLAG_CONTROLLED) || (status & CHAR_STATUS_DEAD) ||
        (m_flags & (CHAR_BASE_FLAG_MOVE_LOCKED | CHAR_BASE_FLAG_NO_TURN))) {
        steer = 0.0f;
        return;
    }
    steer = x;
    float angle;
    float speed;
    if (x != 0.0f) {
        // Turning without end while the key is held.
        angle = x > 0.0f ? HUGE_VALF : -HUGE_VALF;
        speed = fabsf(x);
        AgentRotate(m_agent, angle, speed * CHAR_BASE_TURN_RATE, 0);
    }
    else {
        float dir[2];
        AgentGetDirection(dir, m_agent);
        angle = atan2f(dir[1], dir[0]);
        speed = 1.0f;
        AgentSetRotateData(m_agent, 0);
    }
    // Only a standing character's turns are the server's to hear: a walking
    // one's facing travels with its movement.
    float velocity[2];
    AgentGetVelocity(velocity, m_agent);
    if (velocity[0] != 0.0f || velocity[1] != 0.0f)
        return;
    if (angle == sentAngle && speed == sentSpeed)
        return;
    if (SendTurn(angle, speed)) {
        sentAngle = angle;
        sentSpeed = speed;
    }
}

void CCharCliBase::AutoTurn () {
    ASSERT_TEXT(m_flags & FLAG_CONTROLLED, "m_flags & FLAG_CONTROLLED");
    if ((m_flags & CHAR_BASE_FLAG_NO_TURN) || (facing[0] == 0.0f && facing[1] == 0.0f) ||
        !(m_flags & CHAR_BASE_FLAG_AUTO_FACING))
        return;
    float velocity[2];
    AgentGetVelocity(velocity, m_agent);
    if ((status & CHAR_STATUS_DEAD) || (m_flags & CHAR_BASE_FLAG_MOVE_LOCKED) || steer != 0.0f ||
        velocity[0] != 0.0f || velocity[1] != 0.0f) {
        ScheduleFacingUpdate();
        return;
    }
    float dir[2];
    AgentGetDirection(dir, m_agent);
    float target  = atan2f(facing[1], facing[0]);
    float current = atan2f(dir[1], dir[0]);
    float diff    = target - current;
    if (diff > CHAR_BASE_PI)
        diff -= 2.0f * CHAR_BASE_PI;
    else if (diff < -CHAR_BASE_PI)
        diff += 2.0f * CHAR_BASE_PI;
    float f = fabsf(diff) / CHAR_BASE_TURN_RATE;
    f       = f >= 0.5f ? 1.0f : 2.0f * f;
    // A difference under six degrees is left alone.
    if (f < 0.1f)
        return;
    AgentRotate(m_agent, target, CHAR_BASE_TURN_RATE * f, 0);
    if (SendTurn(target, f)) {
        sentAngle = target;
        sentSpeed = f;
    }
}

//============================================================================
// Timers
//============================================================================
void CCharCliBase::ScheduleTimers (u32 bits, unsigned count, const u32 due[]) {
    bool     any      = false;
    u32      earliest = 0;
    for (unsigned index = 0; index < count; ++index) {
        if (!(bits & (1u << index)))
            continue;
        if (!any || (int)(due[index] - earliest) < 0)
            earliest = due[index];
        any = true;
    }
    if (!any) {
        AgTimerDestroy(&m_timer.timer);
        return;
    }
    AgTimerSchedule(&m_timer.timer, earliest);
}

void CCharCliBase::ScheduleFacingUpdate () {
    if ((status & CHAR_STATUS_DEAD) || (m_flags & CHAR_BASE_FLAG_MOVE_LOCKED) || !(m_flags & FLAG_CONTROLLED))
        return;
    if (timerBits & (1u << CHAR_BASE_TIMER_FACING))
        return;
    timerBits |= 1u << CHAR_BASE_TIMER_FACING;
    timerDue[CHAR_BASE_TIMER_FACING] = Now() + CHAR_BASE_FACING_DELAY_MS;
    ScheduleTimers(timerBits, CHAR_BASE_TIMERS, timerDue);
}

void CCharCliBase::NoteInput () {
    inputTime = Now();
    ScheduleVelocityCheck();
}

void CCharCliBase::ScheduleVelocityCheck () {
    if ((status & CHAR_STATUS_DEAD) || !(m_flags & FLAG_CONTROLLED))
        return;
    if (timerBits & (1u << CHAR_BASE_TIMER_VELOCITY))
        return;
    timerBits |= 1u << CHAR_BASE_TIMER_VELOCITY;
    timerDue[CHAR_BASE_TIMER_VELOCITY] = Now() + CHAR_BASE_VELOCITY_DELAY_MS;
    ScheduleTimers(timerBits, CHAR_BASE_TIMERS, timerDue);
}

void CCharCliBase::OnTimer () {
    ASSERT_TEXT(IsLinked(), "IsLinked()");
    u32 now = Now();
    if ((timerBits & (1u << CHAR_BASE_TIMER_FACING)) && (int)(timerDue[CHAR_BASE_TIMER_FACING] - now) <= 0) {
        timerBits &= ~(1u << CHAR_BASE_TIMER_FACING);
        AutoTurn();
    }
    if ((timerBits & (1u << CHAR_BASE_TIMER_VELOCITY)) && (int)(timerDue[CHAR_BASE_TIMER_VELOCITY] - now) <= 0) {
        timerBits &= ~(1u << CHAR_BASE_TIMER_VELOCITY);
        ASSERT_TEXT(m_flags & FLAG_CONTROLLED, "m_flags & FLAG_CONTROLLED");
        float velocity[2];
        AgentGetVelocity(velocity, m_agent);
        if (!(status & CHAR_STATUS_DEAD) && facingMode == 1 && (velocity[0] != 0.0f || velocity[1] != 0.0f)) {
            facing[0] = velocity[0];
            facing[1] = velocity[1];
            ScheduleFacingUpdate();
            inputTime = now;
        }
        if (now - inputTime < CHAR_BASE_INPUT_WINDOW_MS)
            ScheduleVelocityCheck();
    }
    ScheduleTimers(timerBits, CHAR_BASE_TIMERS, timerDue);
    ASSERT_TEXT(!IsLinked() || ((int)(GetTargetMs() - now) >= 0),
                "!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)");
}

//============================================================================
// Status, equipment and what the server tells of the agent
//============================================================================
void CCharCliBase::SetStatus (u32 newStatus) {
    u32 changed = status ^ newStatus;
    if (changed & CHAR_STATUS_DEAD) {
        if (newStatus & CHAR_STATUS_DEAD) {
            AgentSetMoveData(m_agent, 0);
            Steer(0.0f);
        }
        else {
            ScheduleFacingUpdate();
        }
    }
    if ((changed & CHAR_STATUS_NO_MOVEMENT) && (newStatus & CHAR_STATUS_NO_MOVEMENT))
        AgentSetMoveData(m_agent, 0);
    status = newStatus;
}

void CCharCliBase::SetEquipProp (unsigned prop, u32 itemId) {
    // The prop comes from a server's message.
    if (prop >= arrsize(props)) {
        LogPrint(LOG_ERROR, "CharCliBase SetEquipProp (agent %u, prop %u, item %u): prop out of range", m_agent, prop,
                 itemId);
        return;
    }
    props[prop] = itemId;
    if (prop)
        return;
    if (!itemId)
        weaponKind = ITEM_TYPES;
    else
        weaponKind = s_hooks.getItemType ? s_hooks.getItemType(itemId) : ITEM_TYPES;
}

void CCharCliBase::OnAgentEvent (u32 eventType, AgentId sourceAgent, u32 eventArg) {
    switch (eventType) {
        case 4:
        case 50:
            if (AgentIsVisible(sourceAgent)) {
                AgentGetPosition(&targetPosition, sourceAgent);
                u32 now      = Now();
                interactTime = now ? now : 1;
            }
            break;
        case 8:
            if (eventArg) {
                m_flags |= CHAR_BASE_FLAG_MOVE_LOCKED;
                Steer(0.0f);
            }
            else {
                m_flags &= ~(u32)CHAR_BASE_FLAG_MOVE_LOCKED;
                ScheduleFacingUpdate();
            }
            break;
        case 13:
            eventValue = eventArg;
            break;
    }
    if (eventType == 4 || eventType == 50 || eventType == 60)
        value = 0.0f;
}

void CCharCliBase::OnAgentValue (u32 channel, float channelValue) {
    if (channel == 5 || channel == 51 || channel == 61)
        value = channelValue;
}

//============================================================================
// Engine notifications
//============================================================================
// The server sets the agent's team and the player's own: a difference is its
// mistake, and the agent keeps the team it was given.
static void CheckTeamToken (const CCharCliBase * object, const char * operation) {
    u32 own   = HostOwnTeamToken();
    u32 agent = AgentGetTeamToken(object->m_agent);
    if (own != agent)
        LogPrint(LOG_ERROR, "CharCliBaseOnNotify %s (agent %u): team token 0x%08X is not the player's 0x%08X", operation,
                 object->m_agent, agent, own);
}

static void OnCreate (CCharCliBase * object) {
    AgentGetDirection(object->facing, object->m_agent);
    u32 base = object->classId & CHAR_CLASS_BASE_MASK;
    u32 index = object->classId & ~CHAR_CLASS_BASE_MASK;
    if (base == CHAR_CLASS_PLAYER_BASE) {
        if (index && index == HostControlledPlayerId()) {
            object->m_flags |= FLAG_CONTROLLED;
            HostSetControlledChar(object);
            CheckTeamToken(object, "create");
        }
        if (s_hooks.avCharCreateForPlayer)
            s_hooks.avCharCreateForPlayer(object->m_agent, object->classId, index);
        return;
    }
    if (base != CHAR_CLASS_MONSTER_BASE) {
        LogPrint(LOG_ERROR, "CharCliBaseOnNotify create (agent %u): class 0x%08X is neither a monster's nor a player's",
                 object->m_agent, object->classId);
        return;
    }
    const u32 * words = s_hooks.getClassRecord ? s_hooks.getClassRecord(object->classId) : nullptr;
    if (!words) {
        LogPrint(LOG_ERROR, "CharCliBaseOnNotify create (agent %u): monster class %u is not in the class table",
                 object->m_agent, index);
        return;
    }
    if (s_hooks.avCharCreate)
        s_hooks.avCharCreate(object->m_agent, object->classId);
    u32 classFlags = words[4];
    if (classFlags & 0x10)
        object->m_flags |= CHAR_BASE_FLAG_CLASS_4;
    if (classFlags & 0x20)
        object->m_flags |= CHAR_BASE_FLAG_CLASS_5;
    if (classFlags & 0x1000)
        object->m_flags |= CHAR_BASE_FLAG_NO_TURN;
    if (HostIsOnGameMap() && HostIsMinion(object->m_agent))
        object->m_flags |= CHAR_BASE_FLAG_MINION;
}

static void OnDestroy (CCharCliBase * object) {
    AgentId agent = object->m_agent;
    if (object == HostControlledChar()) {
        HostSetControlledChar(nullptr);
        HostResetCachedPosition();
    }
    if (object->IsMonster() && (!(object->m_flags & CHAR_BASE_FLAG_CLASS_4) || HostIsOnGameMap()) &&
        !HostIsMinion(agent)) {
        if (s_hooks.clearAgentRecord)
            s_hooks.clearAgentRecord(agent);
    }
    if (object->IsPlayer() && AgentGetTeamToken(agent) != HostOwnTeamToken()) {
        if (s_hooks.avCharResetPending)
            s_hooks.avCharResetPending(agent);
    }
    if (s_hooks.avCharDestroy)
        s_hooks.avCharDestroy(agent);
    delete object;
}

static void OnControlChange (CCharCliBase * object, u32 controlBits) {
    if (controlBits & 2) {
        if (s_hooks.clearObjectives)
            s_hooks.clearObjectives();
        HostResetCachedPosition();
        int sex = s_hooks.getControlledSex ? s_hooks.getControlledSex() : -1;
        if (sex >= 0)
            TextSetGender((unsigned)sex);
        FrameBroadcast(UI_MSG_OBJECTIVES_CLEARED, nullptr, nullptr);
    }
    if (controlBits & 1) {
        if (!object->IsPlayer()) {
            // Only a player's character can be controlled: the word is refused.
            LogPrint(LOG_ERROR, "CharCliBaseOnNotify control (agent %u): class 0x%08X is not a player's", object->m_agent,
                     object->classId);
        }
        else {
            u32 playerId = object->classId & ~CHAR_CLASS_BASE_MASK;
            object->m_flags |= FLAG_CONTROLLED;
            HostSetControlledChar(object);
            if (s_hooks.setControlledPlayerId)
                s_hooks.setControlledPlayerId(playerId);
            CheckTeamToken(object, "control");
            u32 record[1] = { playerId };
            FrameBroadcast(UI_MSG_CONTROLLED_CHANGED, record, nullptr);
        }
    }
    if (s_hooks.avSetMarkedAgent)
        s_hooks.avSetMarkedAgent(object->m_agent);
}

void CharCliBaseOnNotify (const AgentNotify * notify) {
    CCharCliBase * targetChar = (CCharCliBase *)notify->targetUser;
    ASSERT_TEXT(targetChar, "targetChar");
    ASSERT_TEXT((notify->code == NOTIFY_CREATE) || (notify->targetAgent == targetChar->m_agent),
                "(notify.code == notify.NOTIFY_CREATE) || (notify.targetAgent == targetChar->m_agent)");
    switch (notify->code) {
        case NOTIFY_CREATE:
            OnCreate(targetChar);
            break;
        case NOTIFY_DESTROY:
            OnDestroy(targetChar);
            break;
        case NOTIFY_SERVER:
            OnControlChange(targetChar, notify->data);
            break;
        case NOTIFY_TEAM_TOKEN: {
            u32 allegiance = s_hooks.getAllegiance ? s_hooks.getAllegiance(targetChar->m_agent) : 0;
            if (s_hooks.avCharQueueSideAction8)
                s_hooks.avCharQueueSideAction8(targetChar->m_agent, allegiance);
            break;
        }
        case NOTIFY_MOVE_STOPPED:
            targetChar->EmptyPath();
            targetChar->ScheduleFacingUpdate();
            break;
        case NOTIFY_ARRIVED:
            targetChar->AdvancePath(notify->data);
            break;
    }
}
