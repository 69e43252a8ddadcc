/*
 * Gathers granted and declined consents as bits over the retries and tells the retry loop whether
 * another attempt is worthwhile.
 */
#include "foundation/util/QoQuestion.h"

#include "foundation/util/OperatorMessages.h"

void CQoQuestion::Raise(const QString& text, int consent, int buttons, Decline decline)
{
    m_text = text;
    m_buttons = buttons;
    m_decline = decline;
    m_pending = consent;
}

bool CQoQuestion::Answer(int answer)
{
    const int asked = m_pending;
    m_pending = 0;
    // False for a consent already answered ends the loop, which could otherwise ask the same
    // question endlessly.
    if (asked == 0 || IsGranted(asked) || IsDeclined(asked))
        return false;
    if (answer == QoAnswerYes) {
        m_granted |= asked;
        return true;
    }
    if (m_decline != DeclineGoesOn)
        return false;
    // Every answer other than Yes, a cancel included, counts as declined here, and the attempt
    // runs again.
    m_declined |= asked;
    return true;
}

void CQoQuestion::Clear()
{
    m_text.clear();
    m_buttons = QoMsgYesNoCancel;
    m_decline = DeclineStops;
    m_pending = 0;
    m_granted = 0;
    m_declined = 0;
}

int AskAndRetry(CQoQuestion& question, const std::function<int()>& attempt)
{
    // An attempt that tells nothing: the loop that shows what is told between the questions.
    QoToldMessages none;
    return AskShowAndRetry(question, none, attempt);
}
