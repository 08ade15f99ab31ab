/*
 * Works out which protocol features a client version has from a table of the versions that
 * introduced them. featuresFor walks the rows from the oldest up and sets their bits until it
 * meets a row newer than the version asked for. Rows only add features; nothing here takes one
 * away.
 */
#include <client/game/clientversiontable.h>

#include <vector>

namespace ClientVersionTable {

namespace {

using namespace Qzc;

// One row of kSteps, whose rows must stay in ascending version order because the scan stops at the
// first newer one. The table is built during static initialisation, so featuresFor must not be
// called from another file's static initialiser.
struct Step
{
    int version;
    std::vector<GameFeature> added;
};

// Cumulative: each version has the features of every row at or below it.
const Step kSteps[] = {
    {770, {WideLookType, TalkStatementId, EncryptedLogin}},
    {780, {StaminaStat, OutfitAddons, TalkSpeakerLevel, NewFluidPatterns, WidePlayerState, NewOutfitList}},
    {790, {WriterAndDate}},
    {840, {MessageChecksum, AccountNameAsText, WideFreeCapacity}},
    {841, {LoginChallenge, FirstMessageSize}},
    {854, {CreatureTypeByte}},
    {860, {ActionSequence}},
    {862, {DeathPenalty}},
    {870, {WideExperience, Mounts, VersionFeature23}},
    {910,
     {NpcTradeName, CarryCapacityTotal, BaseSkillLevels, RegenTimer, ChannelMemberLists, TileLeadingValue,
      AnimatedItemByte}},
    {940, {VersionFeature17}},
    {953, {VersionFeature21, ReversedPing}},
    {960, {WideSpriteIds, TrainingTimeStat}},
    {963, {VipDetails}},
    {980, {LoginZeroByte, ClientVersionInLogin}},
    {981, {PendingGameStep, NewSpeedFormula}},
    {984, {PagedContainers, FieldBrowsing}},
    {1000, {MarkBytes, PvpModeByte}},
    {1035, {WideSkillLevels, WideBaseSkills}},
    {1036, {CreatureExtraByte, NpcHealthBarOff}},
    {1038, {PremiumExpiry}},
    {1050, {AnimatorBlocks}},
    {1053, {UnjustifiedKills}},
    {1054, {ExperienceBonusStat}},
    {1055, {DeathKindByte}},
    {1057, {CreatureFrameGroups}},
    {1061, {VersionFeature60}},
    {1071, {AppearanceRevisionInLogin}},
    {1072, {AuthenticatorToken}},
    {1074, {SessionKeyLogin}},
    {1080, {LoginAnswerExtras}},
    {1092, {StoreServiceKind}},
    {1093, {StoreExtras}},
    {1094, {ThirteenSkills}},
};

} // namespace

Features featuresFor(int clientVersion)
{
    Features features;
    features.set(CapitalisedNames);
    for(const Step& step : kSteps) {
        // Version 861 takes every row up to 860 and stops at 862; version 0 stops at the first row
        // and keeps only CapitalisedNames.
        if(step.version > clientVersion)
            break;
        for(const GameFeature feature : step.added)
            features.set(feature);
    }
    return features;
}

} // namespace ClientVersionTable
