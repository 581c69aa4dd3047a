// Stand-in for the guided tour shown beside the workspace once it has loaded.
export function OnboardingTour() {
  return null;
}
