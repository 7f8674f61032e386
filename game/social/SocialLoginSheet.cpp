/*
 * Shows one dialog at a time on a persistent bottom sheet and passes the player's choice to the
 * callback that came with it. The SDK calls the hook, which finds the live sheet; the matching
 * Show method stores dialog and callback in open_ through Begin, then fills the page. A login has
 * two pages, accounts and then permissions, over the same open_ state; the other dialogs have one.
 * OnConfirm reads the ticks in toggles_ and Cancel sends a refusal; both take the state out of
 * open_ and run Finish before calling back.
 */
#include "game/social/SocialLoginSheet.h"

#include <algorithm>
#include <chrono>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/KeepAlive.h"
#include "game/ui/BackKey.h"
#include "game/ui/Widgets.h"
#include "modules/social/SocialsManager.h"
#include "engine/HttpAwait.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/social/SandboxSocialNetwork.h"

using namespace engine::ui;
using engine::GameObject;
namespace sdk = platform::social;

namespace {

constexpr float kSheetHeight = 800;
constexpr float kRowHeight = 76;
constexpr float kRowGap = 8;
constexpr float kAvatarSize = 60;
// Upper limit in seconds for one avatar download.
constexpr int kPictureSeconds = 15;

using engine::MakeHandle;

// Strips spaces and tabs from the ends only, so "  Ali B " becomes "Ali B". Text made of nothing
// else comes back empty, which OnCreateAccount treats as no name given.
std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Answers the network's dialogs on the live sheet.
class SheetHook : public sdk::DialogHook {
public:
    void ShowLogin(const sdk::LoginDialog& dialog, std::function<void(sdk::LoginAnswer)> answer) override {
        // Looked up at each call rather than stored, so the hook keeps working when one sheet is
        // destroyed and another takes its place. The callback is moved only on this path, so it is
        // still whole for the cancel below.
        if (auto* sheet = SocialLoginSheet::Instance.Get()) return sheet->ShowLogin(dialog, std::move(answer));
        Missing();
        answer(sdk::LoginAnswer::Cancel());
    }
    void ShowAppRequest(const sdk::AppRequestDialog& dialog, std::function<void(sdk::AppRequestAnswer)> answer) override {
        if (auto* sheet = SocialLoginSheet::Instance.Get()) return sheet->ShowAppRequest(dialog, std::move(answer));
        Missing();
        // The first field is the cancelled flag, the second the chosen recipients.
        answer({true, {}});
    }
    void ShowFeed(const sdk::FeedDialog& dialog, std::function<void(sdk::FeedAnswer)> answer) override {
        if (auto* sheet = SocialLoginSheet::Instance.Get()) return sheet->ShowFeed(dialog, std::move(answer));
        Missing();
        answer({true});
    }

private:
    static void Missing() { platform::Log::Warning("No social network sheet to show the dialog on; cancelled"); }
};

}  // namespace

void SocialLoginSheet::RegisterTemplate(engine::SceneManager& scenes) {
    scenes.RegisterTemplate(std::string(Template), &Build);
}

// The hook is made at the first call and the same one is returned from then on. It holds no sheet,
// so its life is not tied to any scene object.
std::shared_ptr<sdk::DialogHook> SocialLoginSheet::Hook() {
    static const std::shared_ptr<sdk::DialogHook> hook = std::make_shared<SheetHook>();
    return hook;
}

void SocialLoginSheet::Install(engine::SceneManager& scenes, sdk::SandboxSocialNetwork& network) {
    // A live sheet is reused, so a later call only puts another network's dialogs on it. The
    // template is registered here if nobody has done so yet.
    if (!Instance) {
        if (!scenes.HasTemplate(std::string(Template))) RegisterTemplate(scenes);
        // Persistent at once: a scene load queued before the sheet wakes must not take it.
        if (auto sheet = scenes.Instantiate(std::string(Template))) scenes.DontDestroyOnLoad(*sheet);
    }
    // Set even when no sheet could be made: the hook then answers with a cancel, and the caller is
    // not left waiting.
    network.SetDialogHook(Hook());
}

std::shared_ptr<sdk::SandboxSocialNetwork> SocialLoginSheet::UseSandbox(engine::SceneManager& scenes,
                                                                         std::string_view backendUrl) {
    sdk::SandboxOptions options;
    options.baseUrl = sdk::SandboxSocialNetwork::UrlBesideBackend(backendUrl);
    auto network = sdk::SandboxSocialNetwork::Create(std::move(options));
    sdk::SocialNetwork::SetCurrent(network);
    Install(scenes, *network);
    return network;
}

void SocialLoginSheet::ShareScreenFrom(engine::ScreenCapture& screen) {
    // The reader keeps a reference to screen, so screen must live for as long as shares may call
    // the reader.
    Tovaro::Social::SocialsManager::ScreenReader() = [&screen]() -> std::optional<Tovaro::Social::ScreenImage> {
        std::optional<engine::CapturedScreen> frame = screen.CaptureScreen();
        // With no frame yet, or an empty one, the share gets no image; Rgb is only asked of a
        // frame with both sides above zero.
        if (!frame || frame->width <= 0 || frame->height <= 0) return std::nullopt;
        return Tovaro::Social::ScreenImage{frame->width, frame->height, frame->Rgb()};
    };
}

std::string SocialLoginSheet::DescribePermission(std::string_view permission) {
    if (permission == "public_profile") return "اسمك وصورتك";
    if (permission == "user_friends") return "قائمة أصدقائك";
    if (permission == "publish_actions") return "النشر باسمك";
    if (permission == "email") return "بريدك الإلكتروني";
    // A permission without a text of its own is shown under its raw name, so the player still sees
    // what is being asked.
    return std::string(permission);
}

// Makes the widget tree and wires the handles the sheet works with later. The component sits on
// the root and the visible parts under the veil, so hiding the veil leaves the component and its
// Instance in place.
void SocialLoginSheet::Build(GameObject& root) {
    root.AddComponent<KeepAlive>();
    Widgets::Layer(root, SortOrder);
    auto& sheet = root.AddComponent<SocialLoginSheet>();

    // The veil takes every tap the sheet does not, so the game below stays untouched.
    auto& veil = Widgets::Rect(root, "SocialSheetVeil");
    veil.GetComponent<RectTransform>()->Stretch();
    veil.AddComponent<Image>(style::kOverlay);

    auto& panel = Widgets::Panel(veil, "SocialSheet", style::kPanel);
    // Anchored across the bottom edge with a centred pivot: a width delta of -24 leaves 12 free on
    // each side, the same as the 12 below.
    panel.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetSizeDelta({-24, kSheetHeight})
        .SetAnchoredPosition({0, 12});
    auto& band = Widgets::Panel(panel, "SocialSheetBand", style::kPanelDark);
    band.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({-24, 76})
        .SetAnchoredPosition({0, -12});
    auto& title = Widgets::Label(panel, "SocialSheetTitle", "", style::kFontHeading, style::kGold);
    title.SetBold(true).SetAlignment(HAlign::Center);
    title.Owner().GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1})
        .SetSizeDelta({-48, 76}).SetAnchoredPosition({0, -12});
    sheet.TitleText = MakeHandle(title);

    auto& message = Widgets::Label(panel, "SocialSheetMessage", "", style::kFontBody, style::kText);
    message.SetAlignment(HAlign::Center).SetWrap(true).SetLineSpacing(1.15f);
    message.Owner().GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1})
        .SetSizeDelta({-56, 110}).SetAnchoredPosition({0, -96});
    sheet.MessageText = MakeHandle(message);

    auto& view = Widgets::Rect(panel, "SocialSheetList");
    // The insets keep the list clear of its neighbours: the message ends 206 below the panel's top
    // (96 + 110) and the new-account row ends 212 above its bottom (132 + 80). Changing either
    // height means changing these too.
    view.GetComponent<RectTransform>()->Stretch(24, 236, 24, 216);
    auto& content = Widgets::Rect(view, "SocialSheetListContent");
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(content.GetComponent<RectTransform>());
    content.GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    sheet.List = MakeHandle(scroll);
    sheet.ListContent = content.GetHandle();

    // A new account: the name on the right (it is read first), the button on the left.
    auto& newRow = Widgets::Rect(panel, "SocialNewAccount");
    newRow.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetSizeDelta({-48, 80})
        .SetAnchoredPosition({0, 132});
    auto& field = Widgets::Panel(newRow, "SocialNewAccountName", style::kInputBack, 14);
    // The left offset is the create button's width of 164 plus a gap of 12.
    field.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1}).SetOffsetMin({176, 0}).SetOffsetMax({0, 0});
    auto& placeholder = Widgets::Label(field, "Placeholder", "اسم الحساب الجديد", style::kFontBody, style::kPlaceholder);
    placeholder.SetAlignment(HAlign::Right);
    placeholder.Owner().GetComponent<RectTransform>()->Stretch(16, 0, 16, 0);
    auto& value = Widgets::Label(field, "Value", "", style::kFontBody, style::kInputText);
    value.SetAlignment(HAlign::Right);
    value.Owner().GetComponent<RectTransform>()->Stretch(16, 0, 16, 0);
    auto& input = field.AddComponent<InputField>();
    input.SetTextComponent(&value);
    input.SetPlaceholder(&placeholder);
    input.SetCharacterLimit(MaxNameLength);
    sheet.NewAccountName = MakeHandle(input);
    auto& create = Widgets::Button(newRow, "SocialCreateAccount", "إنشاء", style::kPrimary, style::kFontBody);
    create.Owner().GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 1}).SetPivot({0, 0.5f})
        .SetSizeDelta({164, 0}).SetAnchoredPosition({0, 0});
    create.OnClick.Add([&sheet] { sheet.OnCreateAccount(); }, sheet);
    sheet.CreateAccount = MakeHandle(create);
    sheet.NewAccountRow = newRow.GetHandle();

    // Read from the right: accepting comes first.
    auto& confirm = Widgets::Button(panel, "SocialSheetConfirm", "موافقة", style::kSuccess);
    confirm.Owner().GetComponent<RectTransform>()->Place({1, 0}, {230, style::kButtonHeight}, {-24, 24});
    confirm.OnClick.Add([&sheet] { sheet.OnConfirm(); }, sheet);
    sheet.Confirm = MakeHandle(confirm);
    auto& cancel = Widgets::Button(panel, "SocialSheetCancel", "إلغاء", style::kDanger);
    cancel.Owner().GetComponent<RectTransform>()->Place({0, 0}, {230, style::kButtonHeight}, {24, 24});
    cancel.OnClick.Add([&sheet] { sheet.Cancel(); }, sheet);
    sheet.CancelButton = MakeHandle(cancel);

    // Starts hidden; Begin shows the veil and Finish hides it again.
    veil.SetActive(false);
}

void SocialLoginSheet::Awake() {
    Instance.Set(*this);
    // A press that another layer has already taken is left alone, so one key press does not close
    // two layers.
    BackKey::Get().OnSheetBack.Add(
        [this](BackPress& press) {
            if (!press.taken) press.taken = TakeBackPress();
        },
        *this);
}

void SocialLoginSheet::OnDestroy() {
    // Whoever waits for an answer gets one.
    Cancel();
    Instance.Clear(*this);
}

// Both conditions count: once Cancel or OnConfirm has taken the state out of open_, the sheet is
// no longer shown, even if the veil is still up for a moment.
bool SocialLoginSheet::IsShown() const {
    const auto* veil = Owner().FindChild("SocialSheetVeil");
    return veil && veil->ActiveSelf() && !std::holds_alternative<std::monostate>(open_);
}

bool SocialLoginSheet::HandleBackPress() {
    auto* sheet = Instance.Get();
    return sheet && sheet->TakeBackPress();
}

bool SocialLoginSheet::TakeBackPress() {
    if (!IsShown()) return false;
    Cancel();
    return true;
}

void SocialLoginSheet::Begin(Open open) {
    // A dialog still open is replaced: its caller hears a cancel.
    Cancel();
    // Stored only after the cancel above, because Cancel answers and empties whatever open_ holds;
    // in the other order the new dialog would cancel itself.
    open_ = std::move(open);
    if (auto* field = NewAccountName.Get()) field->SetValue({});
    if (auto* veil = Owner().FindChild("SocialSheetVeil")) veil->SetActive(true);
}

// Returns the sheet to its idle look without calling anyone. The state must be moved out of open_
// beforehand, since the reset here destroys what it still holds, the callback included.
void SocialLoginSheet::Finish() {
    open_ = std::monostate{};
    ClearRows();
    if (auto* field = NewAccountName.Get()) field->Blur();
    if (auto* veil = Owner().FindChild("SocialSheetVeil")) veil->SetActive(false);
}

void SocialLoginSheet::Cancel() {
    // Taking the state out first means a second Cancel finds nothing, so the callback cannot run
    // twice.
    Open open = std::exchange(open_, std::monostate{});
    if (std::holds_alternative<std::monostate>(open)) return;
    // Closed before the callback runs, because the answer may lead straight to another dialog;
    // closing afterwards would wipe that one.
    Finish();
    if (auto* login = std::get_if<LoginState>(&open)) {
        if (login->answer) login->answer(sdk::LoginAnswer::Cancel());
    } else if (auto* request = std::get_if<RequestState>(&open)) {
        if (request->answer) request->answer({true, {}});
    } else if (auto* feed = std::get_if<FeedState>(&open)) {
        if (feed->answer) feed->answer({true});
    }
}

void SocialLoginSheet::ShowLogin(const sdk::LoginDialog& dialog, std::function<void(sdk::LoginAnswer)> answer) {
    LoginState state{dialog, std::move(answer), {}, {}, {}};
    // A player who is already logged in skips the account page: the known id goes into the answer
    // and only the permissions are asked.
    if (dialog.current) {
        state.accountId = dialog.current->id;
        state.accountName = dialog.current->name;
    }
    Begin(std::move(state));
    if (dialog.current) ShowPermissions();
    else ShowAccounts();
}

void SocialLoginSheet::ShowAccounts() {
    auto* login = std::get_if<LoginState>(&open_);
    if (!login) return;
    ClearRows();
    SetTexts("تسجيل الدخول",
             login->dialog.accounts.empty() ? "لا توجد حسابات بعد. أنشئ حساباً باسمك"
                                            : "اختر حسابك أو أنشئ حساباً جديداً");
    for (const auto& account : login->dialog.accounts) AccountRow(account);
    if (auto* row = NewAccountRow.Get()) row->SetActive(true);
    // There is nothing to confirm on this page: tapping an account or creating one leads on to the
    // permissions.
    ShowConfirm(false);
}

// Second page of a login, reached with an account that is current, tapped or newly named. Each
// toggle is kept beside the raw permission name, which is what the answer carries, while its row
// shows the readable description.
void SocialLoginSheet::ShowPermissions() {
    auto* login = std::get_if<LoginState>(&open_);
    if (!login) return;
    ClearRows();
    // An account name wins over a new one, so the two ways of choosing each clear the other's
    // fields; a leftover would greet the player by the wrong name.
    const std::string who = login->accountName.empty() ? login->newAccountName : login->accountName;
    SetTexts(login->dialog.publish ? "إذن النشر" : "الأذونات",
             who + "، تطلب اللعبة الوصول إلى ما يلي. اختر ما تسمح به");
    // Every permission starts ticked, so confirming without touching anything grants all that were
    // asked for.
    for (const auto& permission : login->dialog.permissions)
        toggles_.emplace_back(permission, MakeHandle(ToggleRow("SocialPermission_" + permission, DescribePermission(permission), true)));
    if (auto* row = NewAccountRow.Get()) row->SetActive(false);
    ShowConfirm(true);
    SetConfirmCaption("موافقة");
}

void SocialLoginSheet::ShowAppRequest(const sdk::AppRequestDialog& dialog,
                                      std::function<void(sdk::AppRequestAnswer)> answer) {
    // The dialog is copied into the state because OnConfirm needs maxRecipients later, when the
    // caller's reference may be gone.
    Begin(RequestState{dialog, std::move(answer)});
    SetTexts(dialog.title.empty() ? "إرسال طلب" : dialog.title,
             dialog.friends.empty() ? "لا يوجد أصدقاء لإرسال الطلب إليهم" : dialog.message);
    for (const auto& f : dialog.friends) {
        // Rows exist only for the listed friends, so a preselected id that matches none of them
        // has no effect.
        const bool chosen = std::find(dialog.preselected.begin(), dialog.preselected.end(), f.id) != dialog.preselected.end();
        toggles_.emplace_back(f.id, MakeHandle(ToggleRow("SocialFriend_" + f.id, f.name, chosen)));
    }
    if (auto* row = NewAccountRow.Get()) row->SetActive(false);
    // With no friends to choose from, cancelling is the only way out.
    ShowConfirm(!dialog.friends.empty());
    SetConfirmCaption("إرسال");
}

void SocialLoginSheet::ShowFeed(const sdk::FeedDialog& dialog, std::function<void(sdk::FeedAnswer)> answer) {
    Begin(FeedState{dialog, std::move(answer)});
    const auto& share = dialog.share;
    std::string text = share.linkName;
    // Empty parts are skipped without leaving a blank line: a name "A", no caption and a
    // description "C" give two lines, "A" and "C". The bare link is shown only when all three are
    // empty.
    for (const std::string* part : {&share.linkCaption, &share.linkDescription})
        if (!part->empty()) text += (text.empty() ? "" : "\n") + *part;
    if (text.empty()) text = share.link;
    SetTexts("مشاركة", text);
    if (auto* row = NewAccountRow.Get()) row->SetActive(false);
    ShowConfirm(true);
    SetConfirmCaption("نشر");
}

void SocialLoginSheet::OnCreateAccount() {
    auto* login = std::get_if<LoginState>(&open_);
    if (!login) return;
    const std::string name = Trimmed(NewAccountName ? NewAccountName->Value() : std::string());
    if (name.empty()) {
        // Only the texts change; the account rows and the field stay, so the player can type a
        // name and press again.
        SetTexts("تسجيل الدخول", "اكتب اسماً للحساب الجديد أولاً");
        return;
    }
    // An answer names either an existing id or a new account, so an id left from before must not
    // travel with the new name.
    login->accountId.clear();
    login->accountName.clear();
    login->newAccountName = name;
    if (auto* field = NewAccountName.Get()) field->Blur();
    ShowPermissions();
}

void SocialLoginSheet::OnConfirm() {
    Open open = std::exchange(open_, std::monostate{});
    // The keys are gathered in row order before Finish, which clears the toggles they are read
    // from.
    std::vector<std::string> on;
    for (const auto& [key, toggle] : toggles_)
        if (toggle && toggle->IsOn()) on.push_back(key);
    if (auto* login = std::get_if<LoginState>(&open)) {
        // The confirm button is only shown on the permissions page, once an account is known.
        sdk::LoginAnswer answer{false, login->accountId, login->newAccountName, on};
        Finish();
        if (login->answer) login->answer(std::move(answer));
    } else if (auto* request = std::get_if<RequestState>(&open)) {
        // Keeps the first ticked rows up to the limit: with a limit of 2 and a, b and c ticked,
        // only a and b are sent. A missing or negative limit means no cut, and a limit of 0 leaves
        // nobody, which counts as a cancel below.
        if (request->dialog.maxRecipients && *request->dialog.maxRecipients >= 0 &&
            on.size() > static_cast<std::size_t>(*request->dialog.maxRecipients))
            on.resize(static_cast<std::size_t>(*request->dialog.maxRecipients));
        Finish();
        // Sending to nobody is the same as not sending.
        if (request->answer) request->answer({on.empty(), on});
    } else if (auto* feed = std::get_if<FeedState>(&open)) {
        Finish();
        if (feed->answer) feed->answer({false});
    }
}

void SocialLoginSheet::SetTexts(const std::string& title, const std::string& message) {
    if (auto* t = TitleText.Get()) t->SetText(title);
    if (auto* m = MessageText.Get()) m->SetText(message);
}

void SocialLoginSheet::ShowConfirm(bool shown) {
    if (auto* confirm = Confirm.Get()) confirm->Owner().SetActive(shown);
    // Alone, the cancel button sits in the middle.
    if (auto* cancel = CancelButton.Get())
        cancel->Owner().GetComponent<RectTransform>()->Place(shown ? Vec2{0, 0} : Vec2{0.5f, 0},
                                                             {230, style::kButtonHeight}, {shown ? 24.0f : 0.0f, 24});
}

// One button serves three kinds of dialog, so each page that shows it must also set its caption,
// or the previous page's word would remain.
void SocialLoginSheet::SetConfirmCaption(const std::string& caption) {
    if (auto* confirm = Confirm.Get())
        if (auto* text = Widgets::Caption(confirm->Owner())) text->SetText(caption);
}

// Empties the list between pages and at closing. rows_ and toggles_ are cleared together: Row
// places the next row by the size of rows_, and OnConfirm reads whatever toggles_ still lists.
void SocialLoginSheet::ClearRows() {
    for (auto& row : rows_) {
        if (auto* o = row.Get()) {
            // Out of sight at once: the next page's rows may take the same names this frame.
            o->SetActive(false);
            o->Destroy();
        }
    }
    rows_.clear();
    toggles_.clear();
    if (auto* content = ListContent.Get()) content->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    // Back to the top, so a short page does not open scrolled past its rows.
    if (auto* list = List.Get()) list->SetOffset(0);
}

GameObject& SocialLoginSheet::Row(const std::string& name) {
    auto& row = Widgets::Panel(*ListContent, name, style::kPanelDark, 16);
    // Counts the rows already there, so it must be worked out before push_back. The third row
    // finds two and gets 2 * (76 + 8) = 168, and the content then grows to 168 + 76 = 244, with no
    // gap after the last row.
    const float top = static_cast<float>(rows_.size()) * (kRowHeight + kRowGap);
    row.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, kRowHeight})
        .SetAnchoredPosition({0, -top});
    rows_.push_back(row.GetHandle());
    ListContent->GetComponent<RectTransform>()->SetSizeDelta({0, top + kRowHeight});
    return row;
}

// Makes a row with its tick box on the right and returns the toggle; the caller must add it to
// toggles_ under its key, or OnConfirm will not see it.
Toggle& SocialLoginSheet::ToggleRow(const std::string& name, const std::string& label, bool on) {
    auto& row = Row(name);
    auto& box = Widgets::Panel(row, "Box", style::kInputBack, 10);
    box.GetComponent<RectTransform>()->Place({1, 0.5f}, {44, 44}, {-16, 0});
    auto& mark = Widgets::Panel(box, "Checkmark", style::kSuccess, 6);
    mark.GetComponent<RectTransform>()->Stretch(8, 8, 8, 8);
    auto& text = Widgets::Label(row, "Label", label, style::kFontBody);
    text.SetAlignment(HAlign::Right);
    // The right inset of 76 is the box's margin of 16, its width of 44 and a gap of 16.
    text.Owner().GetComponent<RectTransform>()->Stretch(16, 0, 76, 0);
    auto& toggle = row.AddComponent<Toggle>(on);
    toggle.SetCheckmark(&mark);
    return toggle;
}

void SocialLoginSheet::AccountRow(const sdk::DialogAccount& account) {
    auto& row = Row("SocialAccount_" + account.id);
    auto& avatar = Widgets::Rect(row, "Avatar");
    avatar.GetComponent<RectTransform>()->Place({1, 0.5f}, {kAvatarSize, kAvatarSize}, {-10, 0});
    auto& image = avatar.AddComponent<Image>(Color{255, 255, 255, 255}, false);
    image.SetPicture(Widgets::AvatarPicture()).SetCornerRadius(kAvatarSize / 2);
    auto& text = Widgets::Label(row, "Label", account.name, style::kFontBody);
    text.SetAlignment(HAlign::Right);
    // The right inset is the avatar's 60, its margin of 10 and a gap of 16.
    text.Owner().GetComponent<RectTransform>()->Stretch(16, 0, kAvatarSize + 26, 0);
    auto& button = row.AddComponent<engine::ui::Button>();
    // Copied for the click handler, which runs long after the account reference passed in here.
    const std::string id = account.id, name = account.name;
    button.OnClick.Add([this, id, name] {
        // Fetched again at the click, since the dialog open by then need not be the one this row
        // was made for.
        auto* login = std::get_if<LoginState>(&open_);
        if (!login) return;
        login->accountId = id;
        login->accountName = name;
        login->newAccountName.clear();
        // Comes last because it clears the list, the tapped row included.
        ShowPermissions();
    }, *this);
    if (!account.pictureUrl.empty()) StartTask(LoadPicture(MakeHandle(image), account.pictureUrl));
}

// Takes the handle and the address by value, as the coroutine outlives the call that started it
// and the row may be destroyed during the wait.
engine::Task<> SocialLoginSheet::LoadPicture(engine::Handle<Image> image, std::string url) {
    platform::HttpResponse response =
        co_await platform::HttpClient::Default().Download(url, std::chrono::seconds(kPictureSeconds));
    // Resolved only after the download, so a row removed in the meantime shows up as null.
    auto* target = image.Get();
    // The row may be gone, or the picture missing: the drawn face stays.
    if (!target || !response.error.empty() || response.status != 200 || response.body.size() < 8) co_return;
    const auto* bytes = reinterpret_cast<const std::byte*>(response.body.data());
    target->SetPicture(Picture::FromBytes(std::span<const std::byte>(bytes, response.body.size())));
}
