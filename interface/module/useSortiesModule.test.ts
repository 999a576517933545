// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { structureParDefaut } from '../domaine/structure';
import { lireOrientations } from '../documents/orientation';
import { reglagesParDefaut } from '../documents/reglages-tableau';
import { moduleParId } from '../domaine/catalogue';
import { ficheVierge } from './documents-module';
import { useSortiesModule } from './useSortiesModule';

vi.mock('./documents-module', async (original) => ({
  ...(await original<typeof import('./documents-module')>()),
  ficheVierge: vi.fn(async () => 'Fiche vierge PDF générée'),
}));

const module1 = moduleParId('module1')!;
const structure = structureParDefaut();

beforeEach(() => {
  localStorage.clear();
  vi.mocked(ficheVierge).mockClear();
});

describe('useSortiesModule', () => {
  it('"Fiche vierge" follows the list tools\' orientation, not a change made in a preview', async () => {
    const { result } = renderHook(() =>
      useSortiesModule(module1, structure, reglagesParDefaut(), () => undefined),
    );
    act(() => result.current.changerOrientation('liste', 'portrait', true));
    expect(result.current.orientationListe).toBe('portrait');
    expect(lireOrientations().liste).toBe('portrait');
    await act(() => result.current.exporterFicheVierge());
    expect(ficheVierge).toHaveBeenLastCalledWith(module1, structure, undefined);

    act(() => result.current.changerOrientation('liste', 'landscape'));
    await act(() => result.current.exporterFicheVierge());
    expect(ficheVierge).toHaveBeenLastCalledWith(module1, structure, 'landscape');
  });
});
