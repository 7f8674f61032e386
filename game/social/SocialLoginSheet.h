#pragma once
// The social network's own dialogs drawn as sheets of the game, above every other layer:
// the login (pick an account of the sandbox network or create one with a name, then
// grant or refuse each permission), the request to more permissions of a logged-in
// player, the app request (choose friends) and the feed share. Each dialog is answered
// exactly once: by its buttons, by a newer dialog that replaces it (as a cancel), or by
// the sheet's destruction (as a cancel). Widgets are named after what they do, so the
// automation driver can reach them:
//   SocialAccount_<id>, SocialNewAccountName, SocialCreateAccount, SocialPermission_<name>,
//   SocialFriend_<id>, SocialSheetConfirm, SocialSheetCancel.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/social/DialogHook.h"

namespace engine {
class SceneManager;
class ScreenCapture;
}
namespace platform::social {
class SandboxSocialNetwork;
}

class SocialLoginSheet : public engine::Component {
public:
    static constexpr engine::SceneInstance<SocialLoginSheet> Instance{};
    static constexpr std::string_view Template = "SocialSheets";
    // Drawn above the dialogs and the ads.
    static constexpr int SortOrder = 300;
    static constexpr int MaxNameLength = 50;  // what the network takes for a name

    static void RegisterTemplate(engine::SceneManager& scenes);
    static void Build(engine::GameObject& root);
    // Makes the sheet (once) and shows the network's dialogs on it.
    static void Install(engine::SceneManager& scenes, platform::social::SandboxSocialNetwork& network);
    // The sandbox network beside the backend at backendUrl ("http://HOST:PORT/api/") made
    // the SDK in use, its login kept in the profile folder, its dialogs on this sheet.
    // Start-up calls it before SocialsManager::Initialize().
    static std::shared_ptr<platform::social::SandboxSocialNetwork> UseSandbox(engine::SceneManager& scenes,
                                                                              std::string_view backendUrl);
    // Screenshot shares read the last frame drawn on this screen.
    static void ShareScreenFrom(engine::ScreenCapture& screen);
    // The hook the SDK calls: the live sheet, or a cancel with a warning when there is none.
    static std::shared_ptr<platform::social::DialogHook> Hook();

    void ShowLogin(const platform::social::LoginDialog& dialog, std::function<void(platform::social::LoginAnswer)> answer);
    void ShowAppRequest(const platform::social::AppRequestDialog& dialog,
                        std::function<void(platform::social::AppRequestAnswer)> answer);
    void ShowFeed(const platform::social::FeedDialog& dialog, std::function<void(platform::social::FeedAnswer)> answer);

    bool IsShown() const;
    // The back key: the open sheet of the run is cancelled and takes the press (true),
    // else the press is left to the layers below.
    static bool HandleBackPress();
    bool TakeBackPress();
    // Cancels the open dialog, if any.
    void Cancel();

    // The Arabic line that tells the player what a permission gives.
    static std::string DescribePermission(std::string_view permission);

    // Wired by Build.
    engine::Handle<engine::ui::Text> TitleText;
    engine::Handle<engine::ui::Text> MessageText;
    engine::Handle<engine::GameObject> ListContent;
    engine::Handle<engine::ui::ScrollView> List;
    engine::Handle<engine::GameObject> NewAccountRow;
    engine::Handle<engine::ui::InputField> NewAccountName;
    engine::Handle<engine::ui::Button> CreateAccount;
    engine::Handle<engine::ui::Button> Confirm;
    engine::Handle<engine::ui::Button> CancelButton;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct LoginState {
        platform::social::LoginDialog dialog;
        std::function<void(platform::social::LoginAnswer)> answer;
        std::string accountId;
        std::string newAccountName;
        std::string accountName;
    };
    struct RequestState {
        platform::social::AppRequestDialog dialog;
        std::function<void(platform::social::AppRequestAnswer)> answer;
    };
    struct FeedState {
        platform::social::FeedDialog dialog;
        std::function<void(platform::social::FeedAnswer)> answer;
    };
    using Open = std::variant<std::monostate, LoginState, RequestState, FeedState>;

    void Begin(Open open);
    void Finish();
    void ShowAccounts();
    void ShowPermissions();
    void OnCreateAccount();
    void OnConfirm();
    void ClearRows();
    engine::GameObject& Row(const std::string& name);
    engine::ui::Toggle& ToggleRow(const std::string& name, const std::string& label, bool on);
    void AccountRow(const platform::social::DialogAccount& account);
    void SetTexts(const std::string& title, const std::string& message);
    void SetConfirmCaption(const std::string& caption);
    void ShowConfirm(bool shown);
    engine::Task<> LoadPicture(engine::Handle<engine::ui::Image> image, std::string url);

    Open open_;
    std::vector<engine::Handle<engine::GameObject>> rows_;
    std::vector<std::pair<std::string, engine::Handle<engine::ui::Toggle>>> toggles_;
};
