/*
 * Builds the skinned about box from child widgets and lays it out on its first show. The
 * constructor creates the picture, the four text labels and OK, which accepts. showEvent runs
 * OnInitDialog once, before the base show. OnInitDialog copies the caller's four strings into the
 * labels through DoDataExchange and centres the 340 x 440 box. It then takes the about picture
 * from the skin and places and styles each control at fixed pixel positions.
 */
#include "CMorvelAbout.h"

#include "DialogPlacement.h"

#include <QPixmap>

namespace MORVEL_NS {

CMorvelAbout::CMorvelAbout(QWidget* parent)
    : CMorvelDialog(kTemplate, parent),
      m_picture(this),
      m_title(this),
      m_version(this),
      m_description(this),
      m_link(this),
      m_lines{&m_title, &m_version, &m_description, &m_link},
      m_ok(this)
{
    setWindowTitle(QStringLiteral("About Morvel Broker"));
    m_ok.setText(QStringLiteral("OK"));
    m_description.setWordWrap(true);
    m_description.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(&m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

CMorvelAbout::~CMorvelAbout() = default;

void CMorvelAbout::DoDataExchange()
{
    m_title.setText(m_strTitle);
    m_version.setText(m_strVersion);
    m_description.setText(m_strDescription);
    m_link.setText(m_strLink);
}

bool CMorvelAbout::OnInitDialog()
{
    DoDataExchange();
    CentreDialog(this, 340, 440);
    m_picture.setPixmap(QPixmap::fromImage(Skin().GetPicture(skin::AboutPicture)));
    PlaceControl(&m_picture, 20, 20, 260, 123);
    m_ok.ButtonYesSetting();
    PlaceControl(&m_title, 20, 180, 100, 17);
    PlaceControl(&m_version, 20, 200, 200, 17);
    PlaceControl(&m_description, 20, 240, 270, 85);
    PlaceControl(&m_link, 20, 340, 200, 17);
    PlaceControl(&m_ok, 210, 335, 90, 30);
    // A weight of ten times the point size, as the box always had.
    StyleStatic(&m_title, 10, 100, 0x7F7F7F);
    StyleStatic(&m_version, 10, 100, 0x7F7F7F);
    StyleStatic(&m_description, 8, 80, 0x7F7F7F);
    StyleStatic(&m_link, 8, 80, 0xEE8C0A);
    return true;
}

void CMorvelAbout::showEvent(QShowEvent* event)
{
    // The flag limits set-up to the first show, so strings changed after it stay unseen unless
    // DoDataExchange runs again.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    CMorvelDialog::showEvent(event);
}

}  // namespace MORVEL_NS
