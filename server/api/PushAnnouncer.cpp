/*
 * Turns one player's challenge or invitation to another into a single push message, sent before
 * the call returns. The addressee's token comes from storage, the message is filled in by kind,
 * and the sender's outcome is folded into the bool that the caller gets.
 */
#include "server/api/PushAnnouncer.h"

#include <string>

#include "server/Log.h"

namespace server {

bool AnnounceToPlayer(ApiContext& context, const PlayerCard& to, const PlayerCard& from, std::string_view kind,
                      bool isDouble) {
    if (!context.config.push) return true;
    auto token = context.storage.PushToken(to.id);
    if (!token) {
        Log::Error("push: " + token.Error());
        return false;
    }
    // A failed lookup has already returned false; a lookup that succeeds but holds no token means
    // nothing is linked, which counts as true.
    if (!*token) return true;
    const std::string name = from.displayName.empty() ? std::string("صديقك") : from.displayName;
    PushMessage message;
    message.token = **token;
    message.from = context.config.gameId;
    message.type = std::string(kind);
    // The data carries the display name as it is, even when empty; the substitute name goes into
    // the body text only.
    message.data = {{"type", std::string(kind)},
                    {"PlayerId", std::to_string(from.id)},
                    {"BaseId", std::to_string(from.baseId)},
                    {"DisplayName", from.displayName}};
    // Any kind other than a challenge gets the invitation wording, and isDouble is then ignored.
    if (kind == push_kind::kChallenge) {
        message.data.emplace_back("IsDouble", isDouble ? "1" : "0");
        message.title = isDouble ? "تحدٍّ مضاعف جديد" : "تحدٍّ جديد";
        message.body = name + " يتحداك الآن، ادخل اللعبة واقبل التحدي";
    } else {
        message.title = "صديقك بانتظارك";
        message.body = name + " يدعوك إلى اللعب الآن";
    }
    switch (context.config.push->Send(message)) {
        case PushOutcome::Sent:
            return true;
        case PushOutcome::Unregistered:
            // The device has a newer token it has not linked yet, or the app is gone.
            Log::Warning("push: account " + std::to_string(to.id) + "'s token is not registered with the service");
            return true;
        case PushOutcome::Unavailable:
            break;
    }
    Log::Warning("push: the service is unavailable; account " + std::to_string(to.id) + " was not told");
    return false;
}

}  // namespace server
