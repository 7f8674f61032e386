// The global settings, questions and account operations.
#include "modules/baas/API.h"

namespace Tovaro::BaaS {

namespace {

// Builds one comma-separated field: {"a", "b"} becomes "a,b". An empty list gives no value rather
// than an empty string, so the two stay distinct for Parameters.
std::optional<std::string> Joined(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    std::string text;
    for (const auto& n : names) {
        // Testing the text so far, not an index, keeps a comma from ever coming first.
        if (!text.empty()) text += ',';
        text += n;
    }
    return text;
}

// Folds an empty string into "no value", so callers may pass either for a detail they lack.
std::optional<std::string> NonEmpty(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// Both rules concern the same field and are told apart by the error word: "duplicate" on
// DisplayName becomes DisplayNameNotAvailable, "wrong" becomes InvalidDisplayName.
constexpr ErrorRule kDisplayNameRules[] = {
    {"wrong", "DisplayName", Error::InvalidDisplayName},
    {"duplicate", "DisplayName", Error::DisplayNameNotAvailable},
};

}  // namespace

void API::GetGlobalSettings(const GetGlobalSettingsRequest& request,
                            ProcessApiCallback<GetGlobalSettingsResult> callback) {
    // Built by hand instead of with GameAndToken because no "Token" is sent: the settings request
    // is the same before and after login.
    Parameters p;
    p.Add("GameId", GameName)
        .Add("Types", Joined(request.Types))
        .Add("GameVersion", request.GameVersion)
        .Add("ValueIfNull", request.ValueIfNull);
    SendRequest<GetGlobalSettingsResult>(Url("global/settings.php"), std::move(p), request,
                                         Forward(std::move(callback)));
}

void API::GetQuestions(const GetQuestionsRequest& request, ProcessApiCallback<GetQuestionsResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Order", request.Order)
        .Add("Ids", request.Ids)
        .Add("Mode", request.Mode)
        .Add("ChallengeType", request.ChallengeType);
    SendRequest<GetQuestionsResult>(Url("question/get.php"), std::move(p), request, Forward(std::move(callback)));
}

void API::ReportQuestion(const ReportQuestionRequest& request, ProcessApiCallback<result> callback) {
    Parameters p = GameAndToken();
    p.Add("QuestionId", request.QuestionId).Add("Reason", request.Reason);
    // The plain base record is enough, since the caller gets back no data beyond the shared result
    // fields.
    SendRequest<result>(Url("question/report.php"), std::move(p), request, Forward(std::move(callback)));
}

void API::GetAccountInfo(const GetAccountInfoRequest& request, ProcessApiCallback<GetAccountInfoResult> callback) {
    // The login token is the only thing sent that can tell whose account is meant, so before the
    // first login the request names no player.
    SendRequest<GetAccountInfoResult>(Url("player/get_info.php"), GameAndToken(), request,
                                      Forward(std::move(callback)));
}

void API::UpdateDisplayName(const UpdateDisplayNameRequest& request,
                            ProcessApiCallback<UpdateDisplayNameResult> callback) {
    Parameters p = GameAndToken();
    p.Add("DisplayName", request.DisplayName);
    SendRequest<UpdateDisplayNameResult>(Url("player/update_display_name.php"), std::move(p), request,
                                         Forward(std::move(callback), kDisplayNameRules));
}

void API::UpdatePlayerDeepInfo(const UpdatePlayerDeepInfoRequest& request,
                               ProcessApiCallback<UpdatePlayerDeepInfoResult> callback) {
    Parameters p = GameAndToken();
    // Either detail can be missing on its own: an empty Email still lets a filled AppleUserId
    // through.
    p.Add("AppleUserId", NonEmpty(request.AppleUserId)).Add("Email", NonEmpty(request.Email));
    SendRequest<UpdatePlayerDeepInfoResult>(Url("player/deep_info.php"), std::move(p), request,
                                            Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
