// The requests that pass their values to the server once an action may be performed; a few
// keep the session's own copy (the VIP list) in step first.
#include <client/game/game.h>

// The pattern of the requests below: one test, then one message. m_protocolGame is used without a
// null test of its own, so the guard must come first; nothing is queued, and a refused request is
// simply lost.
void Game::requestChannels()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestChannels();
}

void Game::closeNpcChannel()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendCloseNpcChannel();
}

void Game::openOwnChannel()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendOpenOwnChannel();
}

void Game::partyLeave()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendLeaveParty();
}

// Returns at once; the outfits to choose from arrive separately through processOpenOutfitWindow.
void Game::requestOutfit()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestOutfit();
}

// Sends the wish and raises nothing itself; onCloseNpcTrade is raised by processCloseNpcTrade.
void Game::closeNpcTrade()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendCloseNpcTrade();
}

void Game::acceptTrade()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendAcceptTrade();
}

void Game::rejectTrade()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRejectTrade();
}

void Game::cancelRuleViolation()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendCancelRuleViolation();
}

void Game::requestQuestLog()
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestQuestLog();
}

// No record of joined channels is kept, so neither this nor leaveChannel can tell a repeated call
// from a first one.
void Game::joinChannel(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendJoinChannel(a0);
}

void Game::leaveChannel(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendLeaveChannel(a0);
}

// The party requests hold no party state here: whether the given creature can be invited, joined
// or promoted is not checked before sending.
void Game::partyInvite(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendInviteToParty(a0);
}

void Game::partyJoin(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendJoinParty(a0);
}

void Game::partyRevokeInvitation(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRevokeInvitation(a0);
}

void Game::partyPassLeadership(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendPassLeadership(a0);
}

void Game::requestQuestLine(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestQuestLine(a0);
}

void Game::openTransactionHistory(int a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendOpenTransactionHistory(a0);
}

// An empty name is stopped here, as it names nobody; the same test guards the two own-channel
// requests and addVip.
void Game::openPrivateChannel(const std::string& a0)
{
    if(!canPerformGameAction() || a0.empty())
        return;
    m_protocolGame->sendOpenPrivateChannel(a0);
}

void Game::inviteToOwnChannel(const std::string& a0)
{
    if(!canPerformGameAction() || a0.empty())
        return;
    m_protocolGame->sendInviteToOwnChannel(a0);
}

void Game::excludeFromOwnChannel(const std::string& a0)
{
    if(!canPerformGameAction() || a0.empty())
        return;
    m_protocolGame->sendExcludeFromOwnChannel(a0);
}

// The session's list is not touched, because its key is the id, which is known only when
// processVipAdd brings it.
void Game::addVip(const std::string& a0)
{
    if(!canPerformGameAction() || a0.empty())
        return;
    m_protocolGame->sendAddVip(a0);
}

// Unlike the channel requests, the rule violation requests send an empty text as well.
void Game::openRuleViolation(const std::string& a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendOpenRuleViolation(a0);
}

void Game::closeRuleViolation(const std::string& a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendCloseRuleViolation(a0);
}

void Game::reportBug(const std::string& a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendBugReport(a0);
}

void Game::partyShareExperience(bool a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendShareExperience(a0);
}

void Game::mount(bool a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendMountStatus(a0);
}

// The local player keeps the old outfit after this call; only the message goes out.
void Game::changeOutfit(const Outfit& a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendChangeOutfit(a0);
}

void Game::inspectTrade(bool a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendInspectTrade(a0, a1);
}

void Game::reportRuleViolation(const std::string& a0, int a1, int a2, const std::string& a3, const std::string& a4,
                               int a5, bool a6)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRuleViolation(a0, a1, a2, a3, a4, a5, a6);
}

// An empty text is sent too, so that a text can be cleared.
void Game::editText(uint32 a0, const std::string& a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendEditText(a0, a1);
}

void Game::editList(uint32 a0, int a1, const std::string& a2)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendEditList(a0, a1, a2);
}

void Game::changeMapAwareRange(int a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendChangeMapAwareRange(a0, a1);
}

// The open container is left as it is; its first index is fixed when processOpenContainer builds a
// container, so another page means a new one.
void Game::seekInContainer(int a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendSeekInContainer(a0, a1);
}

void Game::requestTransactionHistory(int a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestTransactionHistory(a0, a1);
}

// Which dialog is open is not recorded, so nothing here stops a second answer to the same one.
void Game::answerModalDialog(uint32 a0, int a1, int a2)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendAnswerModalDialog(a0, a1, a2);
}

void Game::browseField(const Position& a0)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendBrowseField(a0);
}

void Game::buyStoreOffer(int a0, int a1, const std::string& a2)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendBuyStoreOffer(a0, a1, a2);
}

void Game::requestStoreOffers(const std::string& a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendRequestStoreOffers(a0, a1);
}

void Game::transferCoins(const std::string& a0, int a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendTransferCoins(a0, a1);
}

void Game::openStore(int a0, const std::string& a1)
{
    if(!canPerformGameAction())
        return;
    m_protocolGame->sendOpenStore(a0, a1);
}

// Removes the entry here first and then tells the server. An id that is not listed sends nothing,
// so a second call for the same id has no effect.
void Game::removeVip(int a0)
{
    if(!canPerformGameAction())
        return;
    // The list is keyed by unsigned ids while Lua hands over an int, so ids above 2147483647 come
    // in negative and are turned back: -1 finds the key 4294967295.
    const auto it = m_vips.find(static_cast<uint32>(a0));
    if(it == m_vips.end())
        return;
    m_vips.erase(it);
    m_protocolGame->sendRemoveVip(a0);
}

// Updates the session's copy even when the server is not told, and raises no event. An id that is
// not listed is ignored instead of being added, hence find and not the index operator.
void Game::editVip(int a0, const std::string& a1, int a2, bool a3)
{
    if(!canPerformGameAction())
        return;
    const auto it = m_vips.find(static_cast<uint32>(a0));
    if(it == m_vips.end())
        return;
    // Indexes 2, 3 and 4 are description, icon and login notice, in the order processVipAdd stores
    // them; 0 and 1, name and status, stay.
    std::get<2>(it->second) = a1;
    std::get<3>(it->second) = a2;
    std::get<4>(it->second) = a3;
    // Without the VipDetails feature the change lives only in this session and is gone with the
    // next reset.
    if(getFeature(Qzc::VipDetails))
        m_protocolGame->sendEditVip(a0, a1, a2, a3);
}

// Reports go out whenever a connection exists, even when no action may be performed.
void Game::debugReport(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3)
{
    if(m_protocolGame)
        m_protocolGame->sendDebugReport(a0, a1, a2, a3);
}
