#pragma once
// The in-app store of this machine: behaves like the platform's store (asynchronous
// initialisation, purchases that succeed, fail or are cancelled after a while, one
// purchase at a time) without any money changing hands. What it sells and how it answers
// comes from a settings file (--store-sandbox PATH); a confirmation hook (the market
// screen's dialog) can decide each purchase instead. Time moves only through Update.
// A purchase the player approved is recorded in a ledger file until the game acknowledges
// it, and delivered again when the store next starts.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"
#include "platform/sandbox/InAppStore.h"
#include "platform/sandbox/PurchaseLedger.h"

namespace platform::sandbox {

// How a purchase ends once the player has approved it.
struct PurchaseOutcome {
    bool succeeds = true;
    PurchaseFailureReason failure = PurchaseFailureReason::Unknown;  // when it does not
};

struct SandboxProduct {
    std::string id;
    double price = 0.99;
    std::string currency = "USD";
    std::string priceText;  // empty: price and currency, e.g. "0.99 USD"
    std::string title;      // empty: the id
    std::string description;
    bool available = true;
    // This product's purchase outcome and delay, when they differ from the store's.
    std::optional<PurchaseOutcome> outcome;
    std::optional<double> delay;
};

struct SandboxStoreSettings {
    enum class InitMode { Succeed, Fail, Never };
    InitMode init = InitMode::Succeed;
    InitializationFailureReason initFailure = InitializationFailureReason::PurchasingUnavailable;
    double initDelay = 0.5;
    // Without a product list every configured product exists with the defaults above;
    // with one, only the listed products exist.
    bool listedProductsOnly = false;
    std::vector<SandboxProduct> products;
    PurchaseOutcome purchase;
    double purchaseDelay = 1.0;

    // Bad text gives an error naming what is wrong.
    static Expected<SandboxStoreSettings> Parse(std::string_view json);
    static Expected<SandboxStoreSettings> Load(const std::filesystem::path& path);
};

enum class PurchaseDecision { Approve, Decline, Cancel };

class SandboxStore : public InAppStore {
public:
    // Approved purchases are recorded in ledgerFile (none: in memory only). An unreadable
    // ledger is moved aside with an error in the log; the store starts with an empty one.
    explicit SandboxStore(SandboxStoreSettings settings = {}, std::filesystem::path ledgerFile = {});
    ~SandboxStore() override;

    void Initialize(std::weak_ptr<StoreListener> listener, PurchaseConfiguration configuration) override;
    // Delivers every answer that has come due. Answers queued while it runs wait for the
    // next call, so nothing is ever answered inside the call that caused it.
    void Update(double dt) override;

    // Asked once per purchase; answer (at once or later, at most once counts) to let it
    // go on: Approve follows the settings, Decline fails it as a declined payment,
    // Cancel as cancelled by the player.
    using Answer = std::function<void(PurchaseDecision)>;
    using ConfirmHook = std::function<void(const StoreProduct& product, Answer answer)>;
    void SetConfirmHook(ConfirmHook hook);

    bool IsPurchaseInFlight() const;
    const SandboxStoreSettings& Settings() const;
    // Approved purchases not yet acknowledged by the game.
    const std::vector<PendingPurchase>& PendingPurchases() const;

    // Installs a sandbox made from the settings file (none: the default settings) as the
    // current store, its ledger in ledgerFile. On bad settings the current store is left
    // as it was and the error says what is wrong.
    static Expected<void> UseSettingsFile(const std::filesystem::path& path,
                                          const std::filesystem::path& ledgerFile = {});

private:
    struct State;
    class Controller;
    std::shared_ptr<State> state_;
};

}  // namespace platform::sandbox
