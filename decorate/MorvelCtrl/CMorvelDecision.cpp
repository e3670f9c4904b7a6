/*
 * Builds the skinned yes/no box. The constructor creates the question label and the two buttons
 * and routes their clicks to accept and reject. The first show runs OnInitDialog once, which
 * copies the text from QuestionContent into the label, centres the 400 x 150 box and places the
 * question over Yes and No.
 */
#include "CMorvelDecision.h"

#include "DialogPlacement.h"

namespace MORVEL_NS {

CMorvelDecision::CMorvelDecision(QWidget* parent)
    : CMorvelDialog(kTemplate, parent), m_question(this), m_yes(this), m_no(this)
{
    setWindowTitle(QStringLiteral("Morvel Broker"));
    m_yes.setText(QStringLiteral("Yes"));
    m_no.setText(QStringLiteral("No"));
    m_question.setAlignment(Qt::AlignCenter);
    m_question.setWordWrap(true);
    connect(&m_yes, &QPushButton::clicked, this, [this] { OnBnClickedBtnYes(); });
    connect(&m_no, &QPushButton::clicked, this, [this] { OnBnClickedBtnNo(); });
}

CMorvelDecision::~CMorvelDecision() = default;

// Only stores the text; the label gets it at the first show, so a later call leaves the shown
// question unchanged.
void CMorvelDecision::QuestionContent(const QString& text)
{
    m_content = text;
}

void CMorvelDecision::DoDataExchange()
{
    m_question.setText(m_content);
}

bool CMorvelDecision::OnInitDialog()
{
    DoDataExchange();
    CentreDialog(this, 400, 150);
    PlaceControl(&m_question, 10, 8, 360, 40);
    m_yes.ButtonYesSetting();
    PlaceControl(&m_yes, 80, 55, 90, 30);
    m_no.ButtonNoSetting();
    PlaceControl(&m_no, 204, 55, 90, 30);
    StyleStatic(&m_question, 11, 900, 0x000000);
    return true;
}

void CMorvelDecision::OnBnClickedBtnYes()
{
    accept();
}

void CMorvelDecision::OnBnClickedBtnNo()
{
    reject();
}

void CMorvelDecision::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    CMorvelDialog::showEvent(event);
}

}  // namespace MORVEL_NS
