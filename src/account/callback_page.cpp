#include "callback_page.h"

namespace {

// Kept as UTF-8 text; the organisation line replaces the marker once at construction.
const char kSuccessPage[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="theme-color" content="#061414">
<title>Authentication Successful - Veltrane</title>
<link rel="preconnect" href="https://fonts.googleapis.com">
<link rel="preconnect" href="https://fonts.gstatic.com" crossorigin>
<link href="https://fonts.googleapis.com/css2?family=Inter:wght@400;500;600;700&display=swap" rel="stylesheet">
<style>
  * { box-sizing: border-box; }
  html, body { margin: 0; min-height: 100%; }
  body {
    min-height: 100vh;
    display: flex; flex-direction: column; align-items: center; justify-content: center;
    gap: 26px; padding: 24px;
    font-family: "Inter", Arial, sans-serif; color: #eaf6f5;
    background:
      radial-gradient(circle at 18% 22%, rgba(0, 229, 255, 0.10), transparent 42%),
      radial-gradient(circle at 82% 78%, rgba(64, 224, 208, 0.09), transparent 44%),
      linear-gradient(180deg, #061414 0%, #082222 55%, #061a1a 100%);
  }
  .card {
    width: 100%; max-width: 500px; padding: 40px 36px; text-align: center;
    border-radius: 22px;
    background: rgba(8, 34, 34, 0.72);
    border: 1px solid rgba(64, 224, 208, 0.35);
    box-shadow: 0 18px 50px rgba(0, 0, 0, 0.45);
  }
  h1 {
    margin: 0 0 14px; font-size: 25px; font-weight: 700;
    background: linear-gradient(90deg, #ffd700, #00e5ff);
    -webkit-background-clip: text; background-clip: text; color: transparent;
  }
  p { margin: 6px 0; color: rgba(234, 246, 245, 0.72); font-weight: 400; line-height: 1.5; }
  footer { font-style: italic; color: #40e0d0; font-size: 14px; }
  @media (max-width: 480px) {
    .card { padding: 28px 20px; }
    h1 { font-size: 22px; }
  }
</style>
</head>
<body>
<main class="card">
  <h1>Authentication successful</h1>
  <p>Your Google account has been successfully verified</p>
  <p>You can safely close this window</p>
</main>
<footer>@ORGANISATION@ <span id="year"></span></footer>
<script>document.getElementById("year").textContent = new Date().getFullYear();</script>
</body>
</html>
)HTML";

const char kFailurePage[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Sign-in not completed</title></head>
<body><p>This sign-in request was not accepted. Return to the player and try again.</p></body>
</html>
)HTML";

} // namespace

QByteArray callbackPageHtml(const QString &organisationLine)
{
    QByteArray page(kSuccessPage);
    page.replace("@ORGANISATION@", organisationLine.toHtmlEscaped().toUtf8());
    return page;
}

QByteArray callbackFailurePageHtml()
{
    return QByteArray(kFailurePage);
}
