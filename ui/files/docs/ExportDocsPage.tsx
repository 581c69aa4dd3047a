import {
  ArrowLeft,
  ArrowRight,
  Check,
  Download,
  Eye,
  FolderClosed,
  ImagePlus,
  Layers,
  Loader2,
  Lock,
  Palette,
  ShieldAlert,
  Sparkles,
  X,
  type LucideIcon,
} from 'lucide-react';
import { useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { useWorkspaceQuery } from '../../cloud/query/queries';
import { BrandMark } from '../../base/common/Brand';
import { isDesktopShell } from '../../base/native';
import type { Project } from '../../model/types';
import { useActiveWorkspace } from '../../workspace/workspaces/useActiveWorkspace';
import { buildApiDocsHtml } from './buildApiDocsHtml';
import { defaultDocsConfig, docsAccentSwatches, saveHtmlFile, type DocsConfig } from './docsData';
import {
  countProjectFolders,
  countProjectRequests,
  countSecuredRequests,
  docsFileName,
  previewFileName,
  previewMethodColour,
  sampleEndpoints,
} from './wizardModel';
import './docsWizard.css';

type Step = 'select' | 'brand' | 'preview' | 'done';

export const docsWizardSteps: { key: Exclude<Step, 'done'>; label: string; icon: LucideIcon }[] = [
  { key: 'select', label: 'Select Project', icon: Layers },
  { key: 'brand', label: 'Customize', icon: Palette },
  { key: 'preview', label: 'Preview', icon: Eye },
];

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

function DocsBrand() {
  return <BrandMark title="Kelu" subtitle="Docs Generator" />;
}

export function DocsField({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <label className="pm-docs-field">
      <span className="pm-docs-field__label">{label}</span>
      {hint ? <span className="pm-docs-field__hint">{hint}</span> : null}
      {children}
    </label>
  );
}

export function DocsProjectPicker({
  workspace,
  isLoading,
  selectedProjectId,
  onSelect,
}: {
  workspace: { projects?: Project[] } | null | undefined;
  isLoading: boolean;
  selectedProjectId: Project['id'] | null;
  onSelect: (project: Project) => void;
}) {
  if (isLoading) {
    return (
      <div className="pm-docs-empty">
        <Loader2 size={16} className="pm-docs-spin" aria-hidden /> Loading workspace…
      </div>
    );
  }
  const projects = workspace?.projects ?? [];
  if (projects.length === 0) {
    return (
      <div className="pm-docs-empty pm-docs-empty--column">
        <FolderClosed size={28} aria-hidden />
        <strong>No projects found</strong>
        <span>Create a project in your workspace first, then come back to export it as documentation.</span>
      </div>
    );
  }
  return (
    <div className="pm-docs-picker">
      <div className="pm-docs-caption">Select a project to export</div>
      {projects.map((p) => {
        const selected = selectedProjectId !== null && String(p.id) === String(selectedProjectId);
        const colour = typeof p.color === 'string' && p.color.trim() !== '' ? p.color.trim() : 'var(--pm-orange)';
        return (
          <button
            type="button"
            key={String(p.id)}
            className={`pm-docs-project${selected ? ' is-selected' : ''}`}
            aria-pressed={selected}
            onClick={() => onSelect(p)}
          >
            <span
              className="pm-docs-project__tile"
              style={{ color: colour, background: `color-mix(in srgb, ${colour} 12%, transparent)` }}
            >
              <FolderClosed size={18} aria-hidden />
            </span>
            <span className="pm-docs-project__text">
              <span className="pm-docs-project__name">{p.name}</span>
              <span className="pm-docs-project__meta">
                {plural(countProjectFolders(p), 'folder')} · {plural(countProjectRequests(p), 'endpoint')}
              </span>
            </span>
            <span className="pm-docs-project__mark">{selected ? <Check size={12} aria-hidden /> : null}</span>
          </button>
        );
      })}
    </div>
  );
}

const sectionSwitches: { label: string; description: string; member: keyof DocsConfig }[] = [
  { label: 'Intro / Hero', description: 'Landing section with title and description', member: 'showIntro' },
  { label: 'Endpoints', description: 'All API endpoints with params and body', member: 'showEndpoints' },
  { label: 'Environment Variables', description: 'Variable reference section', member: 'showEnvVars' },
  { label: 'Auth Info', description: 'Authentication badges on endpoints', member: 'showAuth' },
  { label: 'Live Testing', description: 'Enable API testing in exported docs', member: 'showLiveTest' },
];

export function DocsCustomizeStep({
  config,
  onChange,
}: {
  config: DocsConfig;
  onChange: (patch: Partial<DocsConfig>) => void;
}) {
  const picker = useRef<HTMLInputElement>(null);
  const pickLogo = (file: File | undefined) => {
    if (!file || !file.type.startsWith('image/')) return;
    const reader = new FileReader();
    reader.onload = () => {
      if (typeof reader.result === 'string') onChange({ logoFile: reader.result });
    };
    reader.readAsDataURL(file);
  };
  const text = (member: keyof DocsConfig, placeholder: string) => (
    <input
      className="pm-docs-input"
      type="text"
      placeholder={placeholder}
      value={config[member] as string}
      onChange={(e) => onChange({ [member]: e.target.value })}
    />
  );
  return (
    <div className="pm-docs-form">
      <DocsField label="Project Name" hint="Shown in the top bar and page title.">
        {text('projectName', 'My API')}
      </DocsField>
      <DocsField label="Tagline" hint="Short subtitle under the project name.">
        {text('tagline', 'REST API v1.0')}
      </DocsField>
      <DocsField label="Logo" hint="Upload an image file (PNG, SVG, JPG). Used in the topbar and footer.">
        <div className="pm-docs-logo">
          {config.logoFile ? (
            <span className="pm-docs-logo__box">
              <img src={config.logoFile} alt="Logo preview" />
              <button
                type="button"
                className="pm-docs-logo__remove"
                aria-label="Remove logo"
                onClick={(e) => {
                  e.preventDefault();
                  onChange({ logoFile: '' });
                }}
              >
                <X size={10} />
              </button>
            </span>
          ) : (
            <button
              type="button"
              className="pm-docs-logo__box pm-docs-logo__box--empty"
              aria-label="Upload logo image"
              onClick={(e) => {
                e.preventDefault();
                picker.current?.click();
              }}
            >
              <ImagePlus size={20} aria-hidden />
            </button>
          )}
          <span className="pm-docs-logo__side">
            <button
              type="button"
              className="pm-btn"
              onClick={(e) => {
                e.preventDefault();
                picker.current?.click();
              }}
            >
              {config.logoFile ? 'Change logo' : 'Upload logo'}
            </button>
            <span className="pm-docs-field__hint">
              {config.logoFile
                ? 'Image will be embedded as base64 in the exported file.'
                : 'Optional. If empty, the first letter of project name is used.'}
            </span>
          </span>
          {config.logoFile ? null : (
            <input
              className="pm-docs-input pm-docs-logo__letter"
              aria-label="Logo letter"
              maxLength={3}
              placeholder="K"
              value={config.logoText}
              onChange={(e) => onChange({ logoText: e.target.value })}
            />
          )}
          <input
            ref={picker}
            type="file"
            accept="image/*"
            hidden
            data-testid="docs-logo-input"
            onChange={(e) => pickLogo(e.target.files?.[0])}
          />
        </div>
      </DocsField>
      <DocsField label="Accent Color">
        <div className="pm-docs-accent">
          <input
            type="color"
            aria-label="Accent colour"
            value={config.accentColor}
            onChange={(e) => onChange({ accentColor: e.target.value })}
          />
          {docsAccentSwatches.map((c) => (
            <button
              type="button"
              key={c}
              aria-label={`Accent ${c}`}
              className={`pm-docs-swatch${config.accentColor === c ? ' is-on' : ''}`}
              style={{ background: c }}
              onClick={(e) => {
                e.preventDefault();
                onChange({ accentColor: c });
              }}
            />
          ))}
        </div>
      </DocsField>
      <DocsField label="Base URL Override" hint="Replace environment variable URLs with this base URL.">
        {text('baseUrl', 'https://api.example.com')}
      </DocsField>
      <DocsField label="Hero Title" hint="Large heading on the landing page.">
        {text('heroTitle', 'The API docs your team deserves')}
      </DocsField>
      <DocsField label="Hero Description" hint="Subtitle paragraph under the hero title.">
        <textarea
          className="pm-docs-input pm-docs-textarea"
          placeholder="Interactive documentation from your API collection."
          value={config.heroDescription}
          onChange={(e) => onChange({ heroDescription: e.target.value })}
        />
      </DocsField>
      <div className="pm-docs-sections">
        <div className="pm-docs-caption">Page Sections</div>
        {sectionSwitches.map((s) => (
          <div className="pm-docs-switch" key={s.member}>
            <span>
              <span className="pm-docs-switch__label">{s.label}</span>
              <span className="pm-docs-field__hint">{s.description}</span>
            </span>
            <button
              type="button"
              role="switch"
              aria-label={s.label}
              aria-checked={config[s.member] as boolean}
              className={`pm-docs-toggle${config[s.member] ? ' is-on' : ''}`}
              onClick={() => onChange({ [s.member]: !config[s.member] })}
            >
              <span />
            </button>
          </div>
        ))}
      </div>
    </div>
  );
}

function PreviewBrand({ config, size = 28 }: { config: DocsConfig; size?: number }) {
  return config.logoFile ? (
    <img className="pm-docs-mock__logo" src={config.logoFile} alt="" width={size} height={size} />
  ) : (
    <span className="pm-docs-mock__mark" style={{ background: config.accentColor, width: size, height: size }}>
      {(config.logoText || 'A').charAt(0).toUpperCase()}
    </span>
  );
}

export function ExportDocsPage() {
  const navigate = useNavigate();
  const { activeId, isPending: listPending } = useActiveWorkspace();
  const workspaceQuery = useWorkspaceQuery(activeId);
  const [step, setStep] = useState<Step>('select');
  const [selectedProject, setSelectedProject] = useState<Project | null>(null);
  const [config, setConfig] = useState<DocsConfig>(() => ({ ...defaultDocsConfig }));
  const [isGenerating, setGenerating] = useState(false);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const generating = useRef(false);

  const counts = useMemo(
    () => ({
      endpoints: countProjectRequests(selectedProject),
      folders: countProjectFolders(selectedProject),
      secured: countSecuredRequests(selectedProject),
      variables: selectedProject?.environments?.length ?? 0,
      samples: sampleEndpoints(selectedProject),
    }),
    [selectedProject],
  );

  const canLeave = (s: Step) =>
    s === 'select' ? selectedProject !== null : s === 'brand' ? config.projectName.trim() !== '' : false;
  const order: Exclude<Step, 'done'>[] = ['select', 'brand', 'preview'];
  const index = order.indexOf(step as Exclude<Step, 'done'>);
  const back = () => navigate(-1);

  const choose = (p: Project) => {
    setSelectedProject(p);
    const name = typeof p.name === 'string' ? p.name : '';
    setConfig((c) => ({ ...c, projectName: name, logoText: name.charAt(0).toUpperCase() }));
  };

  const generate = async () => {
    if (generating.current || !selectedProject || !workspaceQuery.data) return;
    generating.current = true;
    setGenerating(true);
    try {
      const html = buildApiDocsHtml(selectedProject, config);
      const result = await saveHtmlFile(docsFileName(config.projectName), html);
      if (result.status === 'saved') {
        setSavedPath(result.path);
        setStep('done');
        toast.success('Document generated successfully!');
      }
    } catch {
      toast.error('Failed to export document');
    } finally {
      generating.current = false;
      setGenerating(false);
    }
  };

  if (step === 'done') {
    return (
      <div className="pm-docs" data-testid="export-docs-page">
        <header className="pm-docs__top">
          <DocsBrand />
        </header>
        <main className="pm-docs__done">
          <div className="pm-docs-done">
            <span className="pm-docs-done__check">
              <span>
                <Check size={26} aria-hidden />
              </span>
            </span>
            <h1>Document Fully Generated</h1>
            <p>Your API documentation has been exported successfully.</p>
            <div className="pm-docs-done__summary">
              <div className="pm-docs-done__brand">
                <PreviewBrand config={config} size={32} />
                <span>
                  <strong>{config.projectName}</strong>
                  <span>{config.tagline}</span>
                </span>
              </div>
              <div className="pm-docs-figures">
                <span>
                  <strong>{counts.endpoints}</strong> Endpoints
                </span>
                <span>
                  <strong>{counts.folders}</strong> Folders
                </span>
                <span>
                  <strong>{counts.variables}</strong> Environments
                </span>
              </div>
            </div>
            {savedPath ? (
              <div className="pm-docs-done__path">
                <span>{isDesktopShell() ? 'Saved to' : 'Downloaded as'}</span>
                <code>{savedPath}</code>
              </div>
            ) : null}
            <p className="pm-docs-done__hint">
              <Sparkles size={14} aria-hidden />
              This is a standalone HTML file with your branding, all endpoint data, code examples (cURL, JavaScript,
              Python), response samples, and authentication info. Ready to share with your team or host on any domain.
            </p>
            <div className="pm-docs-done__actions">
              <button
                type="button"
                className="pm-btn"
                onClick={() => {
                  setSavedPath(null);
                  setSelectedProject(null);
                  setStep('select');
                }}
              >
                <Layers size={15} aria-hidden /> Export Another
              </button>
              <button type="button" className="pm-btn pm-btn--primary" onClick={back}>
                <ArrowLeft size={15} aria-hidden /> Back to Workspace
              </button>
            </div>
          </div>
        </main>
      </div>
    );
  }

  const heading = {
    select: ['Choose a Project', 'Select the project you want to export as API documentation.', Layers],
    brand: ['Customize Your Docs', 'Personalize the look and feel of your exported documentation.', Palette],
    preview: ['Preview & Export', 'Review your documentation before exporting.', Eye],
  }[step] as [string, string, LucideIcon];
  const HeadingIcon = heading[2];

  return (
    <div className="pm-docs" data-testid="export-docs-page">
      <header className="pm-docs__top">
        <DocsBrand />
        <button type="button" className="pm-btn pm-btn--ghost" onClick={back}>
          <ArrowLeft size={15} aria-hidden /> Back
        </button>
      </header>
      <nav className="pm-docs__steps" aria-label="Steps">
        {docsWizardSteps.map((s, i) => {
          const before = i < index;
          // A later step looks enabled once this one may be left, but only "Next" goes forwards.
          const reachable = i <= index || canLeave(step);
          const Icon = s.icon;
          return (
            <span key={s.key} className="pm-docs__step-wrap">
              {i > 0 ? <span className={`pm-docs__line${i <= index ? ' is-done' : ''}`} /> : null}
              <button
                type="button"
                className={`pm-docs__step${i === index ? ' is-current' : ''}${before ? ' is-before' : ''}`}
                disabled={!reachable}
                aria-current={i === index ? 'step' : undefined}
                onClick={() => {
                  if (i <= index) setStep(s.key);
                }}
              >
                <span className="pm-docs__step-num">{before ? <Check size={11} aria-hidden /> : i + 1}</span>
                <Icon size={14} aria-hidden />
                <span className="pm-docs__step-label">{s.label}</span>
              </button>
            </span>
          );
        })}
      </nav>
      <main className="pm-docs__content">
        <div className="pm-docs__column">
          <div className="pm-docs__heading">
            <span className="pm-docs__heading-icon">
              <HeadingIcon size={18} aria-hidden />
            </span>
            <div>
              <h1>{heading[0]}</h1>
              <p>{heading[1]}</p>
            </div>
          </div>
          {step === 'select' ? (
            <DocsProjectPicker
              workspace={workspaceQuery.data}
              isLoading={listPending || (activeId !== null && workspaceQuery.isPending)}
              selectedProjectId={selectedProject?.id ?? null}
              onSelect={choose}
            />
          ) : null}
          {step === 'brand' ? (
            <DocsCustomizeStep config={config} onChange={(patch) => setConfig((c) => ({ ...c, ...patch }))} />
          ) : null}
          {step === 'preview' && selectedProject ? (
            <div className="pm-docs-preview">
              <div className="pm-docs-counts">
                <span>
                  <strong>{counts.endpoints}</strong>Endpoints
                </span>
                <span>
                  <strong>{counts.folders}</strong>Folders
                </span>
                <span>
                  <strong>{counts.variables}</strong>Env Vars
                </span>
                <span>
                  <strong>{counts.secured}</strong>Secured
                </span>
              </div>
              <div className="pm-docs-caption">Live Preview</div>
              <div className="pm-docs-mock">
                <div className="pm-docs-mock__bar">
                  <span className="pm-docs-mock__dots">
                    <i style={{ background: '#ff5f57' }} />
                    <i style={{ background: '#febc2e' }} />
                    <i style={{ background: '#28c840' }} />
                  </span>
                  <span className="pm-docs-mock__file">{previewFileName(config.projectName)}</span>
                </div>
                <div className="pm-docs-mock__body">
                  <div className="pm-docs-mock__brand">
                    <PreviewBrand config={config} />
                    <span>
                      <strong>{config.projectName || 'API'}</strong>
                      <span>{config.tagline}</span>
                    </span>
                  </div>
                  <div className="pm-docs-mock__label" style={{ color: config.accentColor }}>
                    API Reference
                  </div>
                  <div className="pm-docs-mock__title">{config.heroTitle || 'Your API Title'}</div>
                  <div className="pm-docs-mock__desc">{config.heroDescription || 'Description...'}</div>
                  <div className="pm-docs-mock__figures">
                    <span>
                      <strong>{counts.endpoints}</strong> Endpoints
                    </span>
                    <span>
                      <strong>{counts.folders}</strong> Groups
                    </span>
                    <span>
                      <strong>{counts.secured}</strong> Secured
                    </span>
                  </div>
                  <div className="pm-docs-mock__rows">
                    {(counts.samples.length > 0
                      ? counts.samples
                      : [{ method: 'GET', url: '/api/v1/resource', name: '' }]
                    ).map((s, i) => {
                      const colour = previewMethodColour(s.method);
                      return (
                        <div className="pm-docs-mock__row" key={i}>
                          <span
                            className="pm-docs-mock__badge"
                            style={{
                              color: colour,
                              background: counts.samples.length > 0 ? `${colour}15` : 'rgba(16,185,129,0.1)',
                            }}
                          >
                            {s.method}
                          </span>
                          <span className="pm-docs-mock__url">{s.url}</span>
                          <span className="pm-docs-mock__name">{s.name}</span>
                        </div>
                      );
                    })}
                  </div>
                  <div className="pm-docs-mock__chips">
                    {['Code Snippets', 'Response Examples', 'Auth Info', 'Search'].map((c) => (
                      <span key={c}>
                        <Check size={10} aria-hidden /> {c}
                      </span>
                    ))}
                  </div>
                </div>
              </div>
              <p className="pm-docs-note">
                <ShieldAlert size={14} aria-hidden />
                Secret values are never published: variables whose names hold token, secret, password, key or auth, and
                Authorization, Cookie or API-key headers show their {'{{name}}'} reference; readers enter a token in the
                page.
              </p>
              <p className="pm-docs-note">
                <Lock size={14} aria-hidden />
                {isDesktopShell()
                  ? 'A file dialog will open to choose where to save your document.'
                  : "The document will be downloaded to your browser's download folder."}
              </p>
            </div>
          ) : null}
        </div>
      </main>
      <footer className="pm-docs__bottom">
        <button type="button" className="pm-btn" disabled={step === 'select'} onClick={() => setStep(order[index - 1])}>
          <ArrowLeft size={15} aria-hidden /> Previous
        </button>
        {step === 'preview' ? (
          <button
            type="button"
            className="pm-btn pm-btn--primary"
            aria-busy={isGenerating || undefined}
            onClick={() => void generate()}
          >
            {isGenerating ? (
              <Loader2 size={15} className="pm-docs-spin" aria-hidden />
            ) : (
              <Download size={15} aria-hidden />
            )}
            Generate Document
          </button>
        ) : (
          <button
            type="button"
            className="pm-btn pm-btn--primary"
            disabled={!canLeave(step)}
            onClick={() => setStep(order[index + 1])}
          >
            Next <ArrowRight size={15} aria-hidden />
          </button>
        )}
      </footer>
    </div>
  );
}
