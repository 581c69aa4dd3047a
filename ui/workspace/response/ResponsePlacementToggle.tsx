import * as Tooltip from '@radix-ui/react-tooltip';
import { PanelBottom, PanelRight } from 'lucide-react';
import { useEffect, useState, type CSSProperties } from 'react';
import {
  broadcastResponsePlacement,
  isSidePlacement,
  placementOfEvent,
  readResponsePlacement,
  RESPONSE_LAYOUT_EVENT,
  writeResponsePlacement,
  type ResponsePlacement,
} from './placement';
import './response.css';

export type ResponsePlacementToggleProps = {
  placement?: ResponsePlacement;
  onChange?: (placement: ResponsePlacement) => void;
  className?: string;
  style?: CSSProperties;
};

/** The header button that puts the response pane below the editor or beside it. */
export function ResponsePlacementToggle({ placement, onChange, className, style }: ResponsePlacementToggleProps) {
  const [shown, setShown] = useState<ResponsePlacement>(() => placement ?? readResponsePlacement());
  useEffect(() => {
    if (placement) setShown(placement);
  }, [placement]);
  useEffect(() => {
    const onLayout = (e: Event) => {
      const next = placementOfEvent(e);
      if (next) setShown(next);
    };
    window.addEventListener(RESPONSE_LAYOUT_EVENT, onLayout);
    return () => window.removeEventListener(RESPONSE_LAYOUT_EVENT, onLayout);
  }, []);

  const side = isSidePlacement(shown);
  const target: ResponsePlacement = side ? 'bottom' : 'right';
  const label = side ? 'Response on the side — switch to below' : 'Response below — switch to side';
  const press = () => {
    if (onChange) {
      onChange(target);
      return;
    }
    writeResponsePlacement(target);
    broadcastResponsePlacement(target);
    setShown(target);
  };

  return (
    <Tooltip.Provider delayDuration={500} skipDelayDuration={0}>
      <Tooltip.Root>
        <Tooltip.Trigger asChild>
          <button
            type="button"
            className={`pm-placement-toggle${className ? ` ${className}` : ''}`}
            style={style}
            aria-label={label}
            onClick={press}
          >
            {side ? <PanelRight size={16} aria-hidden="true" /> : <PanelBottom size={16} aria-hidden="true" />}
          </button>
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content className="pm-tooltip" side="bottom" sideOffset={6}>
            {label}
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
    </Tooltip.Provider>
  );
}
