#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <client/arena/arenamaps.h>
#include <client/arena/arenanet.h>
#include <client/arena/arenapredictor.h>
#include <client/arena/arenasnapshotbuffer.h>
#include <client/arena/arenatrackstore.h>
#include <client/map/map.h>
#include <client/game/gamefeature.h>
#include <client/map/position.h>
#include <client/objects/creature.h>
#include <framework/core/framehooks.h>
#include <framework/stdext/types.h>
#include <framework/ui/declarations.h>

class PlatformWindow;

/// A thing the match view took off the map, with where it stood.
struct ArenaSavedThing
{
    ThingPtr thing;
    Position position;
    int32_t stackPos = 0;
};

/// A timed status line of the overlay.
struct ArenaStatusLine
{
    std::string text;
    uint8_t tone = 0;
    uint64_t shownAtMs = 0;
    uint64_t untilMs = 0;
    std::string icon;
};

/// The map creature that shows one player, with the last state applied to it.
struct ArenaActor
{
    CreaturePtr creature;
    uint64_t streamId = 0;
    uint64_t revision = 0;
    bool alive = false;
    double lastX = 0;
    double lastY = 0;
    bool placed = false;
};

/// The arena mode's whole client-side state and the hooks through which the engine calls into
/// it. One instance lives behind g_arena between start and shutdown; every other part of the
/// mode runs inside one of these hooks on the main thread. Members are public: the mode's
/// parts (frame handling, match flow, drawing) are operations over this one record.
class ArenaClient : public FrameHooks
{
public:
    static constexpr uint32_t kCreatureIdBase = 2113929216;
    static constexpr uint16_t kActorLookType = 250;
    static constexpr Qzc::GameFeature kArenaFloorFeature = static_cast<Qzc::GameFeature>(72);

    ArenaClient();
    ~ArenaClient() override;

    // Life cycle, from the program's entry. start throws when the arena cannot be built and
    // leaves nothing of it behind.
    static void start();
    static void create();
    static void shutdown();

    // Hooks; each is a no-op when g_arena is null (the static forms test it).
    void poll() override;
    bool ownsFrame() override { return inMatch; }
    void render() override;
    bool onInputEvent(const InputEvent& event) override;
    bool onWindowClose() override;
    void onFocusChange(bool focused) override;
    void onEnvelope(const ArenaNet::Bytes& payload);
    static bool isInMatch();
    static void drawOverheadLayer(int tileX, int tileY, int offX, int offY, float s);

    // Failure rule and leaving the arena view.
    void fail();
    void restorePresentation();
    void clearOffer();
    bool hasQueueState() const;

    // Actors.
    void updateActorPoses(const std::vector<ArenaActorSample>& samples, uint64_t nowMs);
    void removeActors();

    // Drawing.
    void drawMapView();
    void updateAbilityBar(const ArenaNet::MatchPlayer* player);
    void drawOverlay();
    void drawQueuePanel(uint64_t nowMs);
    void drawResultBanner(uint64_t nowMs);
    void drawDialog(uint64_t nowMs);
    int drawPlayerCard(const Rect& rect, uint32_t slot, bool isLocal, bool compact);
    void drawHudPanel(uint64_t nowMs);
    void drawOverhead(int tileX, int tileY, int offX, int offY, float s);
    PointF mapToScreen(const PointF& mapPoint) const;

    // Built-in maps, frames and the match flow.
    void buildArenaFloor();
    void handleFrames(const ArenaNet::Bytes& payload);
    /// The arena's only way out: false when the game has no connected, online protocol.
    bool send(const ArenaNet::Message& message);
    void sendReadyResponse(bool accept);
    void recordStatus(const std::string& text, uint8_t tone, uint64_t durationMs);
    void recordStatusWithIcon(const std::string& text, uint8_t tone, const std::string& icon, uint64_t durationMs);
    void applyQueueStatus(const ArenaNet::QueueStatus& status, bool hadOffer, uint8_t answer, bool confirmed,
                          bool expiring);
    void onMouseEvent(const InputEvent& event);
    void onMouseButton(bool press, bool windowFocused, const Point& position);

    /// Milliseconds of the steady clock since creation.
    uint64_t elapsedMs() const;
    /// The same span with its fraction.
    double elapsedMsExact() const;
    const ArenaNet::MatchPlayer* matchPlayer(uint32_t slot) const;
    const std::string& playerName(uint32_t slot) const { return playerNames[slot == 1 ? 0 : 1]; }
    uint32_t opponentSlot() const { return localSlot == 1 ? 2 : 1; }

    /// The window the arena reads (focus, buttons, mouse, size): the application's.
    static PlatformWindow& window();

    uint32_t localSlot = 0;
    bool helloSent = false;
    bool onlinePeriod = false;
    bool inMatch = false;
    bool forfeitDialogOpen = false;
    uint64_t matchId = 0;
    uint64_t offerId = 0;
    uint64_t offerDeadlineMs = 0;
    uint64_t phaseUntilMs = 0;
    uint64_t pendingMapMatchId = 0;
    std::string mapTitle;
    const ArenaMap* selectedMap = nullptr;
    const ArenaMapLayout* selectedLayout = nullptr;
    bool offerConfirmed = false;
    bool queued = false;
    uint8_t offerAnswer = 0;
    uint64_t highestOfferId = 0;
    uint16_t consumedButtons = 0;
    uint8_t phase = 0;
    std::string opponentName;
    std::array<std::string, 2> playerNames;
    std::array<uint64_t, 3> shieldBlockUntilMs{};
    std::array<uint64_t, 3> lastHitAtMs{};
    UIWidgetPtr overlay;
    AwareRange savedAwareRange;
    bool savedArenaFeature = false;
    std::vector<ArenaSavedThing> savedThings;
    bool assetsChecked = false;
    bool assetsOk = false;
    bool failedUntilLogout = false;
    bool displaySyncForced = false;
    bool awaitingQueueStatus = false;
    bool enteringMatch = false;
    ArenaSnapshotBuffer snapshots;
    ArenaPredictor predictor;
    ArenaTrackStore tracks;
    ArenaNet::MatchState lastMatchState;
    UIWidgetPtr abilityBar;
    double sampledTime = 0;
    bool fireHeld = false;
    bool fireSuppressed = false;
    uint64_t floorRecordsPlaced = 0;
    uint64_t floorGroundsPlaced = 0;
    MapViewPtr mapView;
    std::map<uint32_t, ArenaActor> actors;
    stdext::ticks_t createdAt = 0;
    uint64_t inputSequence = 0;
    uint64_t nextMoveAtMs = 0;
    uint64_t nextFacingAtMs = 0;
    uint64_t acceptedSnapshots = 0;
    uint8_t heldDirections = 0;
    uint8_t lastHeldDirections = 0;
    int32_t pendingFacing = -1;
    uint16_t floorItemId = 0;
    uint16_t wallItemId = 0;
    std::string renderStage = "not-started";
    std::string stageName = "not-started";
    uint32_t lastFrameType = 0;
    bool presentationSaved = false;
    std::vector<ArenaStatusLine> statusHistory;
    uint64_t queueJoinedAtMs = 0;
    uint64_t resultAtMs = 0;
    uint8_t resultCode = 0;
    std::string resultReason;

    /// The local player's pose of the current frame, when the predictor produced one.
    std::optional<ArenaPredictedPose> predictedPose;

private:
    void pollTurn();
    bool handleInput(const InputEvent& event);
    void handleEnvelope(const ArenaNet::Bytes& payload);
    void build();
    void buildOverlay();
    void buildMapView();
    void renderMatch();
    void restoreWorld();
    void removeActor(ArenaActor& actor);
    void applySample(const ArenaActorSample& sample, uint64_t nowMs);
    CreaturePtr makeActorCreature(uint32_t slot, uint64_t streamId);
    void predictLocalPose(std::vector<ArenaActorSample>& samples, double renderMs);
    void updateHealthBars();
    void drawBackground();
    void drawCompactHud();
    void drawCountdown(uint64_t nowMs);
    void applyFrame(const ArenaNet::Message& message, uint64_t now);
    void applyStreamReset(const ArenaNet::StreamReset& reset);
    void applySnapshot(const ArenaNet::Snapshot& snapshot, uint64_t now);
    void applyTrackSample(const ArenaNet::Message& message, uint64_t now);
    void applyTrackList(const ArenaNet::Message& message);
    void applyMatchState(ArenaNet::MatchState state);
    void announce(const ArenaNet::MatchPlayer& cur, const ArenaNet::MatchPlayer* prev);
    void applyShieldBlock(const ArenaNet::ShieldBlock& block, uint64_t now);
    void applyQueueStatusFrame(const ArenaNet::QueueStatus& status, uint64_t now);
    void applyOffer(const ArenaNet::Offer& offer, uint64_t now);
    void applyStatusCode(const ArenaNet::StatusCode& status);
    void applyMapSelection(const ArenaNet::MapRef& ref);
    void applyMatchPhase(const ArenaNet::MatchPhase& frame, uint64_t now);
    void enterMatch(const ArenaNet::MatchPhase& frame, uint64_t now);
    void endMatch(const ArenaNet::MatchPhase& frame, uint64_t now);
    void resetOffline();
    void pollMatchInput(uint64_t now);
    bool readyCheckOpen(uint64_t now) const;
};

/// The one arena client; null before start, after shutdown and when start failed.
extern ArenaClient* g_arena;

/// Direction bits (1 north, 2 east, 4 south, 8 west) of the movement keys held now.
uint8_t arenaHeldDirections();

/// "x" and the count.
std::string arenaCountText(uint32_t n);
/// Whole seconds rounded up, then " s".
std::string arenaSecondsText(uint64_t ms);
