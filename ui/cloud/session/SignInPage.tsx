export function SignInPage() {
  return <div className="sign-in-page" />;
}
