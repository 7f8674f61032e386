/*
 * Asks the player to confirm, sends the report on the green button, and hands the reply to Tell,
 * which looks the dialogs up again because they may be gone by then.
 */
#include "game/quiz/QuestionReport.h"

#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

namespace QuestionReport {
namespace {

void Tell(const Tovaro::BaaS::result& reply) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    dialogs->GetInfoDialog()
        .SetText(reply.isError ? "تعذّر إرسال البلاغ، حاول مرة أخرى لاحقاً." : "شكراً لك، وصل بلاغك وسنراجع السؤال.")
        .Show();
}

}  // namespace

void Offer(const Tovaro::BaaS::QuestionResult& question) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (question.Id <= 0 || !dialogs) {
        platform::Log::Warning("QuestionReport: no question to report");
        return;
    }
    Tovaro::BaaS::ReportQuestionRequest request;
    // The id is copied into the request now, so the report names this question even if another is
    // current when the button is pressed.
    request.QuestionId = question.Id;
    dialogs->GetConfirmDialog()
        .SetText("هل في السؤال الأخير خطأ؟ أرسل بلاغاً ليراجعه فريقنا.")
        .SetGreenButtonText("أبلغ")
        .GreenButtonOnClick([request] { Tovaro::BaaS::API::ReportQuestion(request, Tell); })
        .SetRedButtonText("إلغاء")
        .Show();
}

}  // namespace QuestionReport
